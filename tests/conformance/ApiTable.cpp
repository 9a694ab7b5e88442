/*
 * Reads a text table of the script API and compares it with the API that was really registered,
 * returning each difference as a readable line. classBlock, globalBlock and add build up a table
 * entry by entry, while parseApiTable builds one from text and keeps its first error in the table
 * itself. compareApi stops at such an error. Otherwise it passes both sides through present, which
 * takes out the pending entries, and then checks modules, their entries and the globals. The order
 * of the blocks carries meaning throughout, as it stands for the order of registration.
 */
#include "ApiTable.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace conformance {

ApiEntry* ApiBlock::find(const std::string& entry) {
    for (auto& e : entries) {
        if (e.name == entry)
            return &e;
    }
    return nullptr;
}

// The lookup is shared with the non-const find, which changes nothing, so casting the const away
// has no effect on the block.
const ApiEntry* ApiBlock::find(const std::string& entry) const {
    return const_cast<ApiBlock*>(this)->find(entry);
}

// Returns the newest class block of this name, or appends one. A new block has just its name set,
// so base and own are left to the caller. Do not hold the reference across a call that may add
// another block.
ApiBlock& ApiTable::classBlock(const std::string& name) {
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (!it->global && it->name == name)
            return *it;
    }
    ApiBlock b;
    b.name = name;
    blocks.push_back(b);
    return blocks.back();
}

// Gives the global run at the end of the list and opens a new one if a class block came last.
// Globals added before and after module A thus land in two runs around A, which is how their place
// is kept.
ApiBlock& ApiTable::globalBlock() {
    if (blocks.empty() || !blocks.back().global) {
        ApiBlock b;
        b.global = true;
        blocks.push_back(b);
    }
    return blocks.back();
}

void ApiTable::add(ApiBlock& block, const ApiEntry& entry) {
    ApiEntry* known = block.find(entry.name);
    // A function added again counts as further variants: one with 2 variants plus one with 1 gives
    // 3. Any other repeat, also one of a different kind, is appended as an entry of its own.
    if (known && known->kind == ApiEntry::Function && entry.kind == ApiEntry::Function) {
        known->variants += entry.variants;
        return;
    }
    block.entries.push_back(entry);
}

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s)
        w.push_back(s);
    return w;
}

bool readNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so '12abc' is refused. The test for empty text is needed
    // because strtod then leaves end at the terminating zero, which looks like success. On failure
    // out has still been written.
    return !text.empty() && end && *end == '\0';
}

// One entry line of a block: "name [xN]", "NAME = VALUE" or "name : TYPE [ro]".
bool parseEntry(const std::vector<std::string>& w, ApiEntry& e, std::string& why) {
    // Needs at least one word, which the caller ensures by skipping blank lines. The second word
    // picks the form: '=' is a constant, ':' a variable and x with something after it a variant
    // count.
    e = ApiEntry();
    e.name = w[0];
    if (w.size() >= 2 && w[1] == "=") {
        e.kind = ApiEntry::Constant;
        if (w.size() != 3 || !readNumber(w[2], e.value)) {
            why = "a constant is written 'NAME = number'";
            return false;
        }
        return true;
    }
    if (w.size() >= 2 && w[1] == ":") {
        e.kind = ApiEntry::Variable;
        if (w.size() < 3 || w.size() > 4 || (w.size() == 4 && w[3] != "ro")) {
            why = "a variable is written 'name : type' or 'name : type ro'";
            return false;
        }
        e.type = w[2];
        // With four words the last is known to be 'ro' by now, so the count alone decides.
        e.readOnly = w.size() == 4;
        return true;
    }
    if (w.size() == 2 && w[1].size() > 1 && w[1][0] == 'x') {
        double n = 0;
        // 'x3' gives 3. 'x1' is refused because a plain name already says that, and 'x2.5' because
        // the cast to int changes it.
        if (!readNumber(w[1].substr(1), n) || n < 2 || n != static_cast<int>(n)) {
            why = "a variant count is written 'xN' with N of 2 or more";
            return false;
        }
        e.variants = static_cast<int>(n);
        return true;
    }
    if (w.size() != 1) {
        why = "a function is written 'name' or 'name xN'";
        return false;
    }
    return true;
}

}  // namespace

ApiTable parseApiTable(const std::string& text) {
    ApiTable t;
    std::istringstream in(text);
    std::string line;
    // Never set back to false, so the pending list has to be the last section of the table.
    bool inPending = false;
    // The block that indented lines go to. It points into t.blocks, so it is taken anew after each
    // block that is appended.
    ApiBlock* current = nullptr;
    int number = 0;
    auto fail = [&](const std::string& why) {
        // Only the first failure is kept, since later ones may just follow from it. Reading goes
        // on, and a line of 0 means that no error was found.
        if (!t.line) {
            t.line = number;
            t.error = why + ": '" + line + "'";
        }
    };
    while (std::getline(in, line)) {
        ++number;
        // Cuts off a comment. Without '#' find returns npos and substr keeps the whole line.
        std::string content = line.substr(0, line.find('#'));
        std::vector<std::string> w = words(content);
        if (w.empty())
            continue;
        // Indentation alone tells an entry from a heading. content has a first character here
        // because it held at least one word.
        bool indented = content[0] == ' ' || content[0] == '\t';
        if (inPending) {
            if (w.size() != 1 || indented)
                fail(
                    "the pending list holds one 'Module', 'Module.entry' or 'global.entry' a line");
            else if (!t.pending.insert(w[0]).second)
                fail("listed pending twice");
            continue;
        }
        if (indented) {
            ApiEntry e;
            std::string why;
            if (!current)
                fail("an entry before any 'module' or 'global' line");
            else if (!parseEntry(w, e, why))
                fail(why);
            else if (current->find(e.name))
                fail("listed twice in its block (write variants as 'name xN')");
            else
                current->entries.push_back(e);
            continue;
        }
        if (w[0] == "module" && w.size() == 4 && (w[3] == "own" || w[3] == "no")) {
            ApiBlock b;
            b.name = w[1];
            // A '-' stands for no base class and is stored as an empty string.
            b.base = w[2] == "-" ? "" : w[2];
            b.own = w[3] == "own";
            t.blocks.push_back(b);
            current = &t.blocks.back();
        } else if (w[0] == "global" && w.size() == 1) {
            ApiBlock b;
            b.global = true;
            t.blocks.push_back(b);
            current = &t.blocks.back();
        } else if (w[0] == "types" && w.size() > 1) {
            t.types.insert(t.types.end(), w.begin() + 1, w.end());
            // A types line ends the block before it, so an indented line straight after it is an
            // error instead of joining that block.
            current = nullptr;
        } else if (w[0] == "pending" && w.size() == 1) {
            inPending = true;
        } else {
            // current still names the earlier block, so entries under a bad heading are added
            // there. The recorded error makes compareApi return before it looks at them.
            fail("expected 'module NAME BASE own|no', 'global', 'types NAME...' or 'pending'");
        }
    }
    // Every pending key must name something of the table (a typo would hide an entry).
    for (const std::string& key : t.pending) {
        // Splits at the first dot: 'Node.create' gives module 'Node' and entry 'create', while
        // 'Node' alone leaves the entry empty and stands for the whole module.
        std::string module = key.substr(0, key.find('.'));
        std::string entry = key.find('.') == std::string::npos ? "" : key.substr(key.find('.') + 1);
        bool known = false;
        for (const auto& b : t.blocks) {
            bool sameBlock = module == "global" ? b.global : (!b.global && b.name == module);
            // A key without an entry must name a class block. A bare 'global' is therefore
            // refused, and pending globals have to be listed one by one.
            if (sameBlock && (entry.empty() ? !b.global : b.find(entry) != nullptr))
                known = true;
        }
        if (!known && !t.line) {
            // This error belongs to no single line, so -1 marks it. Any value but 0 counts as a
            // failure.
            t.line = -1;
            t.error = "pending entry not in the table: " + key;
        }
    }
    return t;
}

namespace {

// A module's own name in the list covers all its entries. For the rest, the key must name the
// entry itself.
bool isPending(const ApiTable& t, const ApiBlock& b, const std::string& entry) {
    if (b.global)
        return t.pending.count("global." + entry) > 0;
    return t.pending.count(b.name) > 0 || t.pending.count(b.name + "." + entry) > 0;
}

// The blocks with pending entries left out, empty global runs dropped and neighbouring
// global runs joined.
std::vector<ApiBlock> present(const ApiTable& t) {
    std::vector<ApiBlock> out;
    for (const auto& b : t.blocks) {
        // The whole module is pending, so it goes with its entries. A module whose entries are
        // merely listed one by one stays, even when none of them is left.
        if (!b.global && t.pending.count(b.name))
            continue;
        ApiBlock kept = b;
        kept.entries.clear();
        for (const auto& e : b.entries) {
            if (!isPending(t, b, e.name))
                kept.entries.push_back(e);
        }
        if (kept.global && kept.entries.empty())
            continue;
        // When the module between two global runs was left out, the runs become neighbours.
        // Registering without that module would give a single run, so they are joined to match.
        if (kept.global && !out.empty() && out.back().global) {
            out.back().entries.insert(out.back().entries.end(), kept.entries.begin(),
                                      kept.entries.end());
            continue;
        }
        out.push_back(kept);
    }
    return out;
}

// Puts an entry's kind and details into words. compareEntries also tells entries apart by these
// strings, so a new property of an entry is only checked once it is written here.
std::string describe(const ApiEntry& e) {
    std::ostringstream s;
    switch (e.kind) {
        case ApiEntry::Function:
            s << "function" << (e.variants > 1 ? " x" + std::to_string(e.variants) : "");
            break;
        case ApiEntry::Constant:
            s << "constant " << e.value;
            break;
        case ApiEntry::Variable:
            s << "variable : " << e.type << (e.readOnly ? " ro" : "");
            break;
    }
    return s.str();
}

// Entries of one class (or of all global runs): what is missing, extra, different, out of
// order. `where` names the module in the messages; `position` (globals only) tells after
// which module each entry is registered.
void compareEntries(const std::string& where, const std::vector<ApiEntry>& expected,
                    const std::vector<ApiEntry>& got,
                    const std::map<std::string, std::string>* expectedAt,
                    const std::map<std::string, std::string>* gotAt,
                    std::vector<std::string>& faults) {
    // Points into got, which must stay unchanged while the map is in use. If a name occurs twice,
    // the later entry is the one compared.
    std::map<std::string, const ApiEntry*> byName;
    for (const auto& e : got)
        byName[e.name] = &e;
    // Names found on both sides, in table order. Leaving out the missing ones keeps one absent
    // entry from being reported again as a fault of order.
    std::vector<std::string> commonExpected;
    for (const auto& e : expected) {
        auto it = byName.find(e.name);
        if (it == byName.end()) {
            faults.push_back("missing: " + where + "." + e.name + " (" + describe(e) + ")");
            continue;
        }
        commonExpected.push_back(e.name);
        const ApiEntry& g = *it->second;
        if (describe(g) != describe(e))
            faults.push_back(where + "." + e.name + ": the table has " + describe(e) +
                             ", registered " + describe(g));
        // Both maps must hold every name that is looked up here, because at() throws otherwise.
        // compareApi fills them from the same lists it passes in. For class entries both are null
        // and the check is skipped.
        if (expectedAt && gotAt && expectedAt->at(e.name) != gotAt->at(e.name))
            faults.push_back(where + "." + e.name + ": registered after " + gotAt->at(e.name) +
                             ", the table places it after " + expectedAt->at(e.name));
    }
    std::vector<std::string> commonGot;
    for (const auto& g : got) {
        // Names the table lacks are just left out of the order check here. compareApi reports them
        // itself.
        bool listed = std::any_of(expected.begin(), expected.end(),
                                  [&](const ApiEntry& e) { return e.name == g.name; });
        if (listed)
            commonGot.push_back(g.name);
    }
    for (size_t i = 0; i < commonExpected.size() && i < commonGot.size(); ++i) {
        // With a, b, c in the table and a, c, b registered, this finds b against c at index 1 and
        // adds 'after a'.
        if (commonExpected[i] != commonGot[i]) {
            faults.push_back("order in " + where + ": the table has " + commonExpected[i] +
                             " where " + commonGot[i] + " is registered" +
                             (i ? " (after " + commonExpected[i - 1] + ")" : " (first)"));
            // One entry out of place shifts those behind it, so only the first difference is
            // reported.
            break;
        }
    }
}

}  // namespace

std::vector<std::string> compareApi(const ApiTable& table, const ApiTable& registered) {
    std::vector<std::string> faults;
    // A table that was read only in part would make correct entries look wrong, so its error is
    // the only thing returned.
    if (table.line) {
        faults.push_back("table line " + std::to_string(table.line) + ": " + table.error);
        return faults;
    }
    // Pending entries must not be registered yet.
    for (const auto& b : registered.blocks) {
        // Works on the registered blocks as they came in, because present would already have
        // removed the pending ones being looked for.
        if (!b.global && table.pending.count(b.name))
            faults.push_back("registered but listed pending: " + b.name +
                             " (delete its line from the pending list)");
        for (const auto& e : b.entries) {
            std::string key = (b.global ? "global" : b.name) + "." + e.name;
            if (table.pending.count(key))
                faults.push_back("registered but listed pending: " + key +
                                 " (delete its line from the pending list)");
        }
    }
    std::vector<ApiBlock> want = present(table);
    ApiTable got;
    got.pending = table.pending;  // drops what was just reported, so it is not reported twice
    got.blocks = registered.blocks;
    std::vector<ApiBlock> have = present(got);

    // Modules: presence, order, base, collector.
    auto classes = [](const std::vector<ApiBlock>& blocks) {
        std::vector<const ApiBlock*> out;
        for (const auto& b : blocks) {
            if (!b.global)
                out.push_back(&b);
        }
        return out;
    };
    // The lists point into want and have, so those two must not change from here on.
    std::vector<const ApiBlock*> wantClasses = classes(want), haveClasses = classes(have);
    auto findClass = [](const std::vector<const ApiBlock*>& list,
                        const std::string& name) -> const ApiBlock* {
        for (const ApiBlock* b : list) {
            if (b->name == name)
                return b;
        }
        return nullptr;
    };
    // The modules that both sides have, each list in its own side's order. A missing or extra
    // module is reported as such and does not upset the order check.
    std::vector<std::string> commonWant, commonHave;
    for (const ApiBlock* w : wantClasses) {
        const ApiBlock* h = findClass(haveClasses, w->name);
        if (!h) {
            faults.push_back("missing: module " + w->name);
            continue;
        }
        commonWant.push_back(w->name);
        if (w->base != h->base)
            faults.push_back("module " + w->name + ": registered base '" + h->base +
                             "', the table has '" + w->base + "'");
        if (w->own != h->own)
            faults.push_back("module " + w->name +
                             (h->own ? ": has a collector, the table says not script-owned"
                                     : ": has no collector, the table says script-owned"));
        // Without the two maps only the entries and their order are compared. Place after a module
        // has a meaning for globals alone.
        compareEntries(w->name, w->entries, h->entries, nullptr, nullptr, faults);
    }
    for (const ApiBlock* h : haveClasses) {
        if (findClass(wantClasses, h->name))
            commonHave.push_back(h->name);
        else
            faults.push_back("registered but not in the table: module " + h->name);
    }
    for (size_t i = 0; i < commonWant.size() && i < commonHave.size(); ++i) {
        // As with entries, just the first module out of order is named, since the ones behind it
        // may only have shifted.
        if (commonWant[i] != commonHave[i]) {
            faults.push_back("module order: the table has " + commonWant[i] + " where " +
                             commonHave[i] + " is registered");
            break;
        }
    }

    // Global entries: all runs together, each entry placed after the module before it.
    auto globals = [&](const std::vector<ApiBlock>& blocks, const std::vector<std::string>& common,
                       std::map<std::string, std::string>& at) {
        std::vector<ApiEntry> out;
        std::string after = "the start";
        for (const auto& b : blocks) {
            if (!b.global) {
                // Only modules known to both sides serve as landmarks. If an extra module X is
                // registered between A and the global g, g still counts as placed after A on both
                // sides, so X does not cause a second fault.
                if (std::find(common.begin(), common.end(), b.name) != common.end())
                    after = "module " + b.name;
                continue;
            }
            for (const auto& e : b.entries) {
                out.push_back(e);
                at[e.name] = after;
            }
        }
        return out;
    };
    std::map<std::string, std::string> wantAt, haveAt;
    std::vector<ApiEntry> wantGlobals = globals(want, commonWant, wantAt);
    // commonWant serves here as well: it holds the same names as commonHave, and the lookup does
    // not depend on their order.
    std::vector<ApiEntry> haveGlobals = globals(have, commonWant, haveAt);
    compareEntries("global", wantGlobals, haveGlobals, &wantAt, &haveAt, faults);
    for (const auto& g : haveGlobals) {
        if (!wantAt.count(g.name))
            faults.push_back("registered but not in the table: global." + g.name);
    }
    for (const ApiBlock* h : haveClasses) {
        const ApiBlock* w = findClass(wantClasses, h->name);
        // A module that the table lacks was reported above, so its entries are not listed one by
        // one.
        if (!w)
            continue;
        for (const auto& e : h->entries) {
            if (!w->find(e.name))
                faults.push_back("registered but not in the table: " + h->name + "." + e.name);
        }
    }
    return faults;
}

// Counts what should be registered by now, so pending modules and entries are left out. A function
// counts once however many variants it has, and global runs do not count as modules.
ApiCounts countPresent(const ApiTable& table) {
    ApiCounts c;
    for (const auto& b : present(table)) {
        if (!b.global)
            ++c.modules;
        for (const auto& e : b.entries) {
            if (e.kind == ApiEntry::Function)
                ++c.functions;
            else if (e.kind == ApiEntry::Constant)
                ++c.constants;
            else
                ++c.variables;
        }
    }
    return c;
}

}  // namespace conformance

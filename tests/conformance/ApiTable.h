// The script API as a list of blocks in registration order: class modules (with their
// registered base and whether they have a collector) and runs of global entries between them.
// Read from the table file (script_api.txt, format in tests/README.md) or recorded from the
// running registration (RegistrationRecorder.h), and compared with each other.
#ifndef BM_TESTS_CONFORMANCE_API_TABLE_H
#define BM_TESTS_CONFORMANCE_API_TABLE_H

#include <set>
#include <string>
#include <vector>

namespace conformance {

struct ApiEntry {
    enum Kind { Function, Constant, Variable };
    Kind kind = Function;
    std::string name;
    int variants = 1;       // functions: registrations under this name
    double value = 0;       // constants
    std::string type;       // variables: the script type
    bool readOnly = false;  // variables
};

struct ApiBlock {
    bool global = false;
    std::string name;  // class modules
    std::string base;  // "" for none
    bool own = false;  // has a collector
    std::vector<ApiEntry> entries;

    ApiEntry* find(const std::string& entry);
    const ApiEntry* find(const std::string& entry) const;
};

struct ApiTable {
    std::vector<ApiBlock> blocks;
    std::vector<std::string> types;  // declared by name only
    std::set<std::string> pending;   // "Module", "Module.entry" or "global.entry"
    int line = 0;                    // parse error: its line (0 = none)
    std::string error;

    // The block a new entry goes to: the last class block of that name, or the global run at
    // the end (opened if the last block is a class).
    ApiBlock& classBlock(const std::string& name);
    ApiBlock& globalBlock();
    // Adds a registration: a second one of a function name counts as one more variant.
    void add(ApiBlock& block, const ApiEntry& entry);
};

// Parses the table text; on a malformed line `error` and `line` say what and where.
ApiTable parseApiTable(const std::string& text);

// Every difference between the table (its pending entries left out) and what was registered,
// one readable line each; empty when they agree. Pending entries that are registered are
// reported too.
std::vector<std::string> compareApi(const ApiTable& table, const ApiTable& registered);

// The entries of the table that are not pending, by kind (for the summary line).
struct ApiCounts {
    int modules = 0, functions = 0, constants = 0, variables = 0;
};
ApiCounts countPresent(const ApiTable& table);

}  // namespace conformance

#endif

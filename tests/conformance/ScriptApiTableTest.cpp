// The game's script API against its table: what the client registers when its script stack
// is created, in order, with variant counts, bases, collectors, constant values and variable
// types, and the declared types. Entries the table lists as pending must not be registered.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "ApiTable.h"
#include "CCLuaEngine.h"
#include "CCScriptSupport.h"
#include "GameScriptApi.h"
#include "RegistrationRecorder.h"

extern "C" {
#include <lauxlib.h>
}

using namespace conformance;

namespace {

// A file that cannot be opened gives the same empty string as an empty file; no error is raised
// here.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "  " + l + "\n";
    return out;
}

// The script type a variable's setter accepts, read from its error text: it is called with a
// stand-in object and a table, which no setter accepts, so it raises before it stores anything.
std::string acceptedType(lua_State* L, lua_CFunction set) {
    // tolua++ boxes an object as a userdata holding its pointer. The setter therefore finds a
    // non-null object whose first 64 slots are readable nulls, and it gets as far as checking the
    // value.
    static void* standIn[64] = {};
    lua_pushcfunction(L, set);
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = standIn;
    // Pushed second, so it takes the place of the assigned value, after the object.
    lua_newtable(L);
    // With no results asked for, a successful call leaves the stack as it was. Only a failed one
    // leaves a value, the error message, which is popped below.
    if (lua_pcall(L, 2, 0, 0) == 0)
        return "(accepts a table)";
    // Copied into a std::string before the pop, since Lua's own pointer is only good while the
    // value stays on the stack.
    std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    std::smatch m;
    // From "value is 'table'; 'string' expected" the group takes "string". A message of another
    // form is returned whole in parentheses, so it shows up in the reported difference.
    static const std::regex expected("value is '[^']*'; '([^']*)' expected");
    return std::regex_search(error, m, expected) ? m[1].str() : "(" + error + ")";
}

// A read-only base accessor is named after the base it shows: "__CCTouchDelegate__".
std::string accessorType(const std::string& name) {
    // "__CCTouchDelegate__" has 19 characters, so the substring starts at 2 and takes 15. The size
    // check keeps out "____", which has no name between its underscores.
    if (name.size() > 4 && name.compare(0, 2, "__") == 0 &&
        name.compare(name.size() - 2, 2, "__") == 0)
        return name.substr(2, name.size() - 4);
    return "(not a base accessor)";
}

// tolua++ declares a type as two metatables in the registry, the plain one and its "const " twin,
// and both must be there. A missing one is pushed as nil, so there are two values to pop in either
// case.
bool typeDeclared(lua_State* L, const std::string& type) {
    luaL_getmetatable(L, type.c_str());
    bool plain = lua_istable(L, -1);
    luaL_getmetatable(L, ("const " + type).c_str());
    bool constant = lua_istable(L, -1);
    lua_pop(L, 2);
    return plain && constant;
}

// The value a constant reads as once the registration is over (module table or global).
bool liveNumber(lua_State* L, const std::string& module, const std::string& name, double& out) {
    if (module.empty()) {
        lua_getglobal(L, name.c_str());
    } else {
        lua_getglobal(L, module.c_str());
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        lua_getfield(L, -1, name.c_str());
        // Drops the module table from under the value, so both branches leave exactly one value
        // for the shared code below.
        lua_remove(L, -2);
    }
    // lua_isnumber also accepts a string that converts to a number. A missing name reads as nil
    // and gives false, with 0 in `out`.
    bool ok = lua_isnumber(L, -1) != 0;
    out = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

}  // namespace

TEST(ScriptApiTable, TheClientRegistersWhatTheTableListsAsPresent) {
    ApiTable table = parseApiTable(readFile(BM_SCRIPT_API_TABLE));
    ASSERT_EQ(table.line, 0) << BM_SCRIPT_API_TABLE << ": " << table.error;

    // The stack as the client creates it at launch.
    resetRecording();
    Quill::registerGameScriptApi();
    cocos2d::CCLuaEngine* engine = cocos2d::CCLuaEngine::defaultEngine();
    lua_State* L = engine->getLuaStack()->getLuaState();
    Recording& rec = recording();
    // The recording was reset just before, so a count of 1 shows that creating the engine ran the
    // game's registration. With 0 the comparisons below would work on an empty recording.
    ASSERT_EQ(rec.opens, 1) << "the game's registration did not run when the stack was created";
    EXPECT_TRUE(rec.unexpected.empty()) << joined(rec.unexpected);

    // Recorded entries have no variable types yet. They are filled in before compareApi runs,
    // because a type that differs from the table counts as a difference. This needs the finished
    // Lua state, as the setters are really called.
    for (const RecordedVariable& v : rec.variables) {
        ApiBlock& b = v.module.empty() ? rec.api.globalBlock() : rec.api.classBlock(v.module);
        ApiEntry* e = b.find(v.name);
        ASSERT_NE(e, nullptr);
        e->type = v.set ? acceptedType(L, v.set) : accessorType(v.name);
    }
    std::vector<std::string> faults = compareApi(table, rec.api);

    // What the registry holds afterwards: the declared types and the constants' values.
    for (const std::string& type : table.types) {
        // Walks the table's types and not the recorded ones, so a type the table names but nothing
        // declared is found in the registry itself.
        if (!typeDeclared(L, type))
            faults.push_back("type not declared: " + type);
    }
    for (const ApiBlock& b : rec.api.blocks) {
        if (!b.global && !typeDeclared(L, b.name))
            faults.push_back("module without its type: " + b.name);
        for (const ApiEntry& e : b.entries) {
            double value = 0;
            // The order matters: liveNumber fills `value` before it is compared, and only
            // constants are looked up. The exact comparison of doubles is right because Lua stores
            // the very number that was registered. A constant overwritten by a later registration
            // fails here even if the recorded calls agree with the table.
            if (e.kind == ApiEntry::Constant &&
                (!liveNumber(L, b.global ? "" : b.name, e.name, value) || value != e.value))
                faults.push_back((b.global ? "global" : b.name) + "." + e.name +
                                 " does not read as " + std::to_string(e.value));
        }
    }
    ApiCounts c = countPresent(table);
    EXPECT_TRUE(faults.empty()) << faults.size() << " differences from " << BM_SCRIPT_API_TABLE
                                << ":\n"
                                << joined(faults);
    std::printf(
        "script API: %d modules, %d functions, %d constants, %d variables present; %zu pending\n",
        c.modules, c.functions, c.constants, c.variables, table.pending.size());
    // Done last, since L belongs to the engine's stack and must not be used once the engine is
    // gone.
    cocos2d::CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

// The comparison itself, on small tables: each case must produce a difference containing the
// given text (or none when the text is empty).
TEST(ScriptApiTable, TheComparisonReportsEveryKindOfDifference) {
    // Module B stands between two global runs, so the place of g2 can be tested as well as its
    // presence. B.f is listed both in its module and as pending, which makes its absence correct
    // and its presence a difference.
    const std::string table = R"(
module A - own
  create x2
  K = 3
  name : string
  __Base__ : Base ro
global
  g1
module B A no
  f
global
  g2
pending
B.f
)";
    // `registered` is written in the table format too, so the same parser builds both sides and no
    // Lua state is needed.
    struct Case {
        const char* what;
        const char* registered;
        const char* fault;
    } cases[] = {
        {"agreement (pending left out)",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\n",
         ""},
        {"a pending entry registered",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A no\n  f\nglobal\n  g2\n",
         "registered but listed pending: B.f"},
        {"a present module missing",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\n  g2\n",
         "missing: module B"},
        {"a present entry missing",
         "module A - own\n  create x2\n  K = 3\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\n",
         "missing: A.name"},
        {"one variant too few",
         "module A - own\n  create\n  K = 3\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\n",
         "A.create: the table has function x2, registered function"},
        {"functions out of order",
         "module A - own\n  K = 3\n  create x2\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\n",
         "order in A: the table has create where K is registered"},
        {"modules out of order",
         "module B A no\nmodule A - own\n  create x2\n  K = 3\n  name : string\n"
         "  __Base__ : Base ro\nglobal\n  g1\n  g2\n",
         "module order: the table has A where B is registered"},
        {"a constant's value",
         "module A - own\n  create x2\n  K = 4\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\n",
         "A.K: the table has constant 3, registered constant 4"},
        {"a variable's type",
         "module A - own\n  create x2\n  K = 3\n  name : number\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\n",
         "A.name: the table has variable : string, registered variable : number"},
        {"a writable base accessor",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\n",
         "registered variable : Base"},
        {"a wrong base",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B CCNode no\nglobal\n  g2\n",
         "module B: registered base 'CCNode', the table has 'A'"},
        {"a collector too many",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A own\nglobal\n  g2\n",
         "module B: has a collector"},
        {"a global after the wrong module",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\n  g2\nmodule B A no\n",
         "global.g2: registered after module A, the table places it after module B"},
        {"an entry the table does not know",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base ro\n  extra\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\n",
         "registered but not in the table: A.extra"},
        {"a module the table does not know",
         "module A - own\n  create x2\n  K = 3\n  name : string\n  __Base__ : Base ro\n"
         "global\n  g1\nmodule B A no\nglobal\n  g2\nmodule AES_KEY - no\n",
         "registered but not in the table: module AES_KEY"},
    };
    ApiTable expected = parseApiTable(table);
    ASSERT_EQ(expected.line, 0) << expected.error;
    for (const Case& c : cases) {
        ApiTable registered = parseApiTable(c.registered);
        ASSERT_EQ(registered.line, 0) << c.what << ": " << registered.error;
        std::vector<std::string> faults = compareApi(expected, registered);
        // An empty text asks for full agreement, so any difference at all fails the case.
        if (std::string(c.fault).empty()) {
            EXPECT_TRUE(faults.empty()) << c.what << ":\n" << joined(faults);
            continue;
        }
        // One match is enough. A single change may cause several differences, and the others are
        // not judged.
        bool found = false;
        for (const auto& f : faults)
            found = found || f.find(c.fault) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": no difference containing '" << c.fault << "' in:\n"
                           << joined(faults);
    }
}

TEST(ScriptApiTable, MalformedTablesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* error;
    } cases[] = {
        {"module A - own\n  f x1\n", 2, "variant count"},
        {"module A - own\n  K = three\n", 2, "constant"},
        {"module A - own\n  v : string rw\n", 2, "variable"},
        {"  f\n", 1, "before any 'module'"},
        {"module A - maybe\n", 1, "expected 'module NAME BASE own|no'"},
        {"module A - own\n  f\n  f\n", 3, "listed twice"},
        {"module A - own\n  f\npending\nA.g\n", -1, "pending entry not in the table: A.g"},
        {"module A - own\n  f\npending\nA.f\nA.f\n", 5, "listed pending twice"},
    };
    for (const Case& c : cases) {
        ApiTable t = parseApiTable(c.text);
        EXPECT_EQ(t.line, c.line) << c.text;
        EXPECT_NE(t.error.find(c.error), std::string::npos) << c.text << " -> " << t.error;
    }
}

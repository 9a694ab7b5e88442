/*
 * Every tolua++ registration call lands in a __wrap_ function here, which notes it in one shared
 * recording and then hands the same arguments to the __real_ function. Notes are taken only while
 * the wrapped tolua_Game_open runs. A stack of module names, pushed and popped by the begin and
 * end calls, decides which block an entry joins, so a class has to be declared before its module
 * is opened and filled. Calls the table has no form for go to a list of unexpected ones.
 */
#include "RegistrationRecorder.h"

#include <tolua++.h>

namespace conformance {

namespace {

Recording g_recording;
bool g_recordingOn = false;
// The module being registered into: "" is the global module.
std::vector<std::string> g_modules;

// Gives "" both when no module is open and when the global one is, so entries made in either state
// land in the global run.
std::string current() {
    return g_modules.empty() ? "" : g_modules.back();
}

// The reference points into the vector of blocks, so it is good only until another block is added;
// callers hand it straight to add().
ApiBlock& blockForEntries() {
    return current().empty() ? g_recording.api.globalBlock()
                             : g_recording.api.classBlock(current());
}

}  // namespace

Recording& recording() {
    return g_recording;
}

void resetRecording() {
    g_recording = Recording();
    g_modules.clear();
}

}  // namespace conformance

using conformance::ApiEntry;
using conformance::g_modules;
using conformance::g_recording;
using conformance::g_recordingOn;

extern "C" {

// tolua_Game_open has C++ linkage: its wrapped name is the mangled one.
int __real__Z15tolua_Game_openP9lua_State(lua_State* L);
// The linker binds these names to tolua++'s own functions. C linkage carries no parameter types,
// so a signature that differs from the library's would still link.
void __real_tolua_usertype(lua_State* L, const char* type);
void __real_tolua_module(lua_State* L, const char* name, int hasvar);
void __real_tolua_beginmodule(lua_State* L, const char* name);
void __real_tolua_endmodule(lua_State* L);
void __real_tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base,
                         lua_CFunction col);
void __real_tolua_function(lua_State* L, const char* name, lua_CFunction func);
void __real_tolua_constant(lua_State* L, const char* name, lua_Number value);
void __real_tolua_variable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set);
void __real_tolua_array(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set);

int __wrap__Z15tolua_Game_openP9lua_State(lua_State* L) {
    // Each open records afresh: the last stack created is the one the test reads.
    conformance::resetRecording();
    // The reset has just put this to 0, so 1 means an open ran since the last reset.
    g_recording.opens = 1;
    g_recordingOn = true;
    int r = __real__Z15tolua_Game_openP9lua_State(L);
    g_recordingOn = false;
    if (!g_modules.empty())
        g_recording.unexpected.push_back("a module left open at the end of the registration");
    return r;
}

void __wrap_tolua_usertype(lua_State* L, const char* type) {
    if (g_recordingOn)
        g_recording.api.types.push_back(type ? type : "");
    __real_tolua_usertype(L, type);
}

void __wrap_tolua_module(lua_State* L, const char* name, int hasvar) {
    // The global module is opened with a null name; a named one would be a namespace table.
    if (g_recordingOn && name)
        g_recording.unexpected.push_back(std::string("namespace module '") + name + "'");
    __real_tolua_module(L, name, hasvar);
}

void __wrap_tolua_beginmodule(lua_State* L, const char* name) {
    // A null name is pushed as "" and not skipped, because the matching endmodule pops one name
    // for every begin.
    if (g_recordingOn)
        g_modules.push_back(name ? name : "");
    __real_tolua_beginmodule(L, name);
}

void __wrap_tolua_endmodule(lua_State* L) {
    if (g_recordingOn) {
        if (g_modules.empty())
            g_recording.unexpected.push_back("a module closed that was not opened");
        else
            g_modules.pop_back();
    }
    __real_tolua_endmodule(L);
}

void __wrap_tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base,
                         lua_CFunction col) {
    if (g_recordingOn) {
        if (!conformance::current().empty()) {
            g_recording.unexpected.push_back(std::string("class '") + lname +
                                             "' declared inside module '" + conformance::current() +
                                             "'");
        }
        // Added directly and not through classBlock(): a class declared twice gives two blocks,
        // and later entries go to the last one.
        conformance::ApiBlock b;
        b.name = lname ? lname : "";
        b.base = base ? base : "";
        b.own = col != nullptr;
        if (name && b.name != name)
            g_recording.unexpected.push_back("class '" + b.name +
                                             "' registered under the type name '" + name + "'");
        g_recording.api.blocks.push_back(b);
    }
    __real_tolua_cclass(L, lname, name, base, col);
}

void __wrap_tolua_function(lua_State* L, const char* name, lua_CFunction func) {
    if (g_recordingOn) {
        // Kind and variant count keep their defaults, Function and 1. Two calls for "create" reach
        // add() twice and end as one entry with two variants.
        ApiEntry e;
        e.name = name;
        g_recording.api.add(conformance::blockForEntries(), e);
    }
    __real_tolua_function(L, name, func);
}

void __wrap_tolua_constant(lua_State* L, const char* name, lua_Number value) {
    if (g_recordingOn) {
        ApiEntry e;
        e.kind = ApiEntry::Constant;
        e.name = name;
        e.value = value;
        g_recording.api.add(conformance::blockForEntries(), e);
    }
    __real_tolua_constant(L, name, value);
}

void __wrap_tolua_variable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set) {
    if (g_recordingOn) {
        ApiEntry e;
        e.kind = ApiEntry::Variable;
        e.name = name;
        e.readOnly = set == nullptr;
        g_recording.api.add(conformance::blockForEntries(), e);
        // The setter is kept because the variable's type is not among the arguments; the test asks
        // the setter for it once the registration is over.
        g_recording.variables.push_back({conformance::current(), name, set});
    }
    __real_tolua_variable(L, name, get, set);
}

void __wrap_tolua_array(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set) {
    if (g_recordingOn)
        g_recording.unexpected.push_back(std::string("array variable '") + name + "'");
    __real_tolua_array(L, name, get, set);
}

}  // extern "C"

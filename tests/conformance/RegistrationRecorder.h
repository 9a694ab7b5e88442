// Records what the game's script API registration does while it runs: the test program links
// with -Wl,--wrap for tolua++'s registration calls and for tolua_Game_open, so every call the
// generated binding code makes inside tolua_Game_open is noted in order (the engine's own
// registration runs unrecorded) and then passed on to tolua++ unchanged.
#ifndef BM_TESTS_CONFORMANCE_REGISTRATION_RECORDER_H
#define BM_TESTS_CONFORMANCE_REGISTRATION_RECORDER_H

#include <string>
#include <vector>

#include "ApiTable.h"

extern "C" {
#include <lua.h>
}

namespace conformance {

// A registered variable: where its getter and setter live (the setter is null for read-only
// variables), so the test can ask the setter which type it accepts.
struct RecordedVariable {
    std::string module;  // "" for the global module
    std::string name;
    lua_CFunction set = nullptr;
};

struct Recording {
    ApiTable api;  // variable types are left empty: see RecordedVariable
    std::vector<RecordedVariable> variables;
    std::vector<std::string> unexpected;  // calls outside the shapes the table can hold
    int opens = 0;                        // how often tolua_Game_open ran
};

// What was recorded since the last reset.
Recording& recording();
void resetRecording();

}  // namespace conformance

#endif

// Test-only classes that show each binding convention (declared in pkg/ScriptProbe.pkg).
#ifndef SCRIPT_PROBE_H
#define SCRIPT_PROBE_H

#include <string>

#include "CCObject.h"

// A value type: results are copied for the script and collected.
struct ProbeValue {
    ProbeValue() : x(0) { ++alive; }
    explicit ProbeValue(int v) : x(v) { ++alive; }
    ProbeValue(const ProbeValue& o) : x(o.x) { ++alive; }
    ~ProbeValue() { --alive; }
    int x;
    static int alive;
};

// A second base, reached through the base accessor __ProbeSecond__.
class ProbeSecond {
public:
    virtual ~ProbeSecond() {}
    int secondValue() const { return 7; }
};

// A plain class the scripts can own.
class ProbePlain {
public:
    ProbePlain() : value(0), flag(false), handler(0) { ++alive; }
    explicit ProbePlain(int v) : value(v), flag(false), handler(0) { ++alive; }
    ProbePlain(int v, std::string& label) : value(v), flag(false), handler(0) {
        label += "!";
        ++alive;
    }
    ~ProbePlain() { --alive; }

    int get() const { return value; }
    int add(int a, int b = 10) { return value + a + b; }
    // Appends "!" to text; the script receives the result and then the text.
    int echo(std::string& text) {
        text += "!";
        return static_cast<int>(text.size());
    }
    void setHandler(int h) { handler = h; }
    int callHandler(int argument);
    // The stored handler id, which the script receives boxed as a "LUA_FUNCTION" userdata.
    int handlerBox() { return handler; }
    ProbeValue where() const { return ProbeValue(value * 2); }
    static const ProbePlain* sharedConst() {
        static ProbePlain shared(3);
        return &shared;
    }
    ProbeValue& field() { return stored; }

    int value;
    bool flag;
    int handler;
    ProbeValue stored;
    static int alive;
};

// An engine object: CCObject-derived, with a second base.
class ProbeObject : public cocos2d::CCObject, public ProbeSecond {
public:
    ProbeObject() {
        ++alive;
        last = this;
    }
    ~ProbeObject() {
        --alive;
        if (last == this)
            last = nullptr;
    }
    static ProbeObject* create() { return create("unnamed"); }
    static ProbeObject* create(const char* n) {
        ProbeObject* o = new ProbeObject();
        o->name = n ? n : "";
        o->autorelease();
        return o;
    }
    const char* getName() const { return name.c_str(); }
    ProbeObject* getSelf() { return this; }
    // Fails an engine assertion (inside a handler it becomes a script error).
    void failAssertion() { CCAssert(false, "probe assertion"); }

    std::string name;
    static int alive;
    static ProbeObject* last;
};

struct lua_State;
int tolua_ScriptProbe_open(lua_State* tolua_S);

#endif

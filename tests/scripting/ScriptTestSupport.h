// Shared fixture: a fresh default Lua engine (with the test-only package) installed as the
// engine's script engine, and helpers that run a chunk and read what it returned or raised.
#ifndef SCRIPT_TEST_SUPPORT_H
#define SCRIPT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "CCAutoreleasePool.h"
#include "CCLuaEngine.h"
#include "ScriptProbe.h"

class LuaEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        cocos2d::CCLuaStack::addRegistration(tolua_ScriptProbe_open);
        engine = cocos2d::CCLuaEngine::defaultEngine();
        cocos2d::CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        stack = engine->getLuaStack();
        L = stack->getLuaState();
    }
    void TearDown() override {
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
        cocos2d::CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }

    // Runs code; returns "" when it ran, else the error text without the chunk position that
    // luaL_error puts in front ("[string \"...\"]:1: "). Results stay on the stack.
    std::string run(const std::string& code) {
        lua_settop(L, 0);
        if (luaL_loadstring(L, code.c_str()) != 0)
            return std::string("compile: ") + lua_tostring(L, -1);
        if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            std::string e = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
            lua_settop(L, 0);
            static const std::regex position("^\\[string \".*?\"\\]:[0-9]+: ");
            return std::regex_replace(e, position, "", std::regex_constants::format_first_only);
        }
        return "";
    }
    // Runs code that must succeed and returns its first result as a string ("nil" if none).
    std::string eval(const std::string& code) {
        std::string err = run(code);
        EXPECT_EQ(err, "") << code;
        if (lua_gettop(L) < 1 || lua_isnil(L, 1))
            return "nil";
        if (lua_isboolean(L, 1))
            return lua_toboolean(L, 1) ? "true" : "false";
        const char* s = lua_tostring(L, 1);
        return s ? s : std::string("<") + luaL_typename(L, 1) + ">";
    }
    double number(const std::string& code) {
        std::string err = run(code);
        EXPECT_EQ(err, "") << code;
        return lua_tonumber(L, 1);
    }

    cocos2d::CCLuaEngine* engine = nullptr;
    cocos2d::CCLuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

#endif

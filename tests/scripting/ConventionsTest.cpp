// The conventions of the generated bindings, shown on the test-only package.
#include <gmock/gmock.h>

#include "ScriptTestSupport.h"
#include "tolua_fix.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace cocos2d;

class ConventionsTest : public LuaEngineTest {};

TEST_F(ConventionsTest, OverloadsFallBackInDeclarationOrderAndReportTheFirstVariant) {
    EXPECT_EQ(eval("return ProbeObject:create('knight'):getName()"), "knight");
    EXPECT_EQ(eval("return ProbeObject:create():getName()"), "unnamed");
    // A number is accepted as its text.
    EXPECT_EQ(eval("return ProbeObject:create(12):getName()"), "12");
    EXPECT_EQ(
        run("ProbeObject:create({})"),
        "error in function 'create'.\n     argument #2 is 'table'; '[no object]' expected.\n");
}

TEST_F(ConventionsTest, ArgumentChecksNameTheArgumentAndTheExpectedType) {
    EXPECT_EQ(run("local p = ProbePlain:new_local(1); p:get(5)"),
              "error in function 'get'.\n     argument #2 is 'number'; '[no object]' expected.\n");
    EXPECT_EQ(run("local p = ProbePlain:new_local(1); p:add('x')"),
              "error in function 'add'.\n     argument #2 is 'string'; 'number' expected.\n");
    EXPECT_EQ(
        run("ProbePlain.get({})"),
        "error in function 'get'.\n     argument #1 is 'table'; 'const ProbePlain' expected.\n");
    // Static functions check for their own class table.
    EXPECT_THAT(run("ProbeObject.create(ProbePlain)"),
                StartsWith("error in function 'create'.\n     argument #1 is 'class ProbePlain'; "
                           "'ProbeObject' expected"));
    // A numeric string passes a number check; a default argument may be omitted.
    EXPECT_EQ(number("return ProbePlain:new_local(1):add('2')"), 13);
    EXPECT_EQ(number("return ProbePlain:new_local(1):add(2, 3)"), 6);
    // Integers are truncated toward zero.
    EXPECT_EQ(number("return ProbePlain:new_local(0):add(-2.9, 0)"), -2);
}

TEST_F(ConventionsTest, HandlerParametersRejectNilThenNonFunctionsAndBecomeIncreasingIds) {
    EXPECT_EQ(run("ProbePlain:new_local():setHandler(nil)"),
              "error in function 'setHandler'.\n     argument #2 is 'nil'; 'value' expected.\n");
    EXPECT_EQ(run("ProbePlain:new_local():setHandler({})"),
              "error in function 'setHandler'.\n     argument #2 is 'table'; '[not function]' "
              "expected.\n");

    int expected = toluafix_next_function_refid();
    ASSERT_EQ(run("p = ProbePlain:new(); f = function(n) return n * 2 end; p:setHandler(f)"), "");
    EXPECT_EQ(number("return p.handler"), expected);
    EXPECT_EQ(number("return p:callHandler(21)"), 42);
    // The same function registered again gets a new, larger id; the old id stays valid.
    ASSERT_EQ(run("old = p.handler; p:setHandler(f)"), "");
    EXPECT_EQ(number("return p.handler"), expected + 1);
    lua_settop(L, 0);
    lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawgeti(L, -1, expected);
    EXPECT_TRUE(lua_isfunction(L, -1));
    ASSERT_EQ(run("p:delete()"), "");
}

TEST_F(ConventionsTest, NewBelongsToNativeCodeNewLocalAndCallBelongToTheScript) {
    int before = ProbePlain::alive;
    ASSERT_EQ(run("kept = ProbePlain:new(3); a = ProbePlain:new_local(4); b = ProbePlain(5)"), "");
    EXPECT_EQ(ProbePlain::alive, before + 3);
    EXPECT_EQ(number("return a:get() + b:get() + kept:get()"), 12);
    ASSERT_EQ(run("a = nil; b = nil; collectgarbage('collect'); collectgarbage('collect')"), "");
    EXPECT_EQ(ProbePlain::alive, before + 1);  // new is not collected
    ASSERT_EQ(run("kept:delete()"), "");
    EXPECT_EQ(ProbePlain::alive, before);
    // After delete the script's userdata reads as null.
    EXPECT_EQ(run("kept:get()"), "invalid 'self' in function 'get'");
    EXPECT_EQ(run("return kept.value"), "invalid 'self' in accessing variable 'value'");
    EXPECT_EQ(run("kept:delete()"), "invalid 'self' in function 'delete'");
    ASSERT_EQ(run("kept = nil; collectgarbage('collect')"), "");
    EXPECT_EQ(ProbePlain::alive, before);
}

TEST_F(ConventionsTest, CollectingAScriptOwnedEngineObjectGivesUpOnlyTheScriptsReference) {
    int before = ProbeObject::alive;
    ASSERT_EQ(run("local o = ProbeObject:new_local(); o:retain(); o = nil;"
                  "collectgarbage('collect'); collectgarbage('collect')"),
              "");
    ASSERT_EQ(ProbeObject::alive, before + 1);  // still held by the extra reference
    ProbeObject* survivor = ProbeObject::last;
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(survivor->retainCount(), 1u);
    survivor->release();
    EXPECT_EQ(ProbeObject::alive, before);

    ASSERT_EQ(run("local o = ProbeObject(); o = nil; collectgarbage('collect'); "
                  "collectgarbage('collect')"),
              "");
    EXPECT_EQ(ProbeObject::alive, before);
    // delete gives up the reference now and the userdata reads as null.
    ASSERT_EQ(run("d = ProbeObject:new(); d:delete()"), "");
    EXPECT_EQ(ProbeObject::alive, before);
    EXPECT_EQ(run("d:getName()"), "invalid 'self' in function 'getName'");
}

TEST_F(ConventionsTest, EngineObjectsArePushedThroughTheObjectMapAndInvalidatedWhenDestroyed) {
    ASSERT_EQ(run("o = ProbeObject:new()"), "");
    ProbeObject* obj = ProbeObject::last;
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->m_nLuaID, static_cast<int>(obj->m_uID));
    EXPECT_EQ(number("return o.m_nLuaID"), obj->m_nLuaID);
    // One userdata per object, whatever function returns it.
    EXPECT_EQ(eval("return rawequal(o, o:getSelf())"), "true");
    lua_settop(L, 0);
    lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_REFID_TYPE_MAPPING);
    lua_rawgeti(L, -1, obj->m_nLuaID);
    EXPECT_STREQ(lua_tostring(L, -1), "ProbeObject");

    obj->release();  // destroyed by native code while the script still holds it
    EXPECT_EQ(run("o:getName()"), "invalid 'self' in function 'getName'");
    EXPECT_EQ(run("return o.m_uID"), "invalid 'self' in accessing variable 'm_uID'");
    // A new object (possibly at the same address) gets a userdata of its own.
    ASSERT_EQ(run("n = ProbeObject:new(); same = rawequal(n, o); name = n:getName()"), "");
    EXPECT_EQ(eval("return same"), "false");
    EXPECT_EQ(eval("return name"), "");
    ASSERT_EQ(run("n:release(); n = nil; o = nil; collectgarbage('collect')"), "");
}

TEST_F(ConventionsTest, VariablesCheckTheAssignedTypeAndValueFieldsReferToTheObject) {
    ASSERT_EQ(run("p = ProbePlain:new_local(2); p.value = 9; p.flag = true"), "");
    EXPECT_EQ(number("return p.value"), 9);
    EXPECT_EQ(eval("return p.flag"), "true");
    EXPECT_EQ(run("p.value = 'nine'"),
              "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n");
    EXPECT_EQ(
        run("p.flag = 'yes'"),
        "invalid type in variable assignment.\n     value is 'string'; 'boolean' expected.\n");
    // A value-type result by reference refers to the field inside the object (no copy).
    ASSERT_EQ(run("local f = p:field(); f.x = 77"), "");
    EXPECT_EQ(number("return p:field().x"), 77);
}

TEST_F(ConventionsTest, ValueResultsAreCopiesOwnedByTheScript) {
    int before = ProbeValue::alive;
    ASSERT_EQ(run("p = ProbePlain:new_local(21); v = p:where()"), "");
    EXPECT_EQ(number("return v.x"), 42);
    EXPECT_EQ(ProbeValue::alive, before + 2);  // the field of p and the copy
    ASSERT_EQ(run("v.x = 1"), "");
    EXPECT_EQ(number("return p:where().x"), 42);
    ASSERT_EQ(run("v = nil; p = nil; collectgarbage('collect'); collectgarbage('collect')"), "");
    EXPECT_EQ(ProbeValue::alive, before);
}

TEST_F(ConventionsTest, StringReferenceParametersArePushedBackAfterTheResult) {
    ASSERT_EQ(run("return ProbePlain:new_local():echo('hey')"), "");
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tonumber(L, 1), 4);
    EXPECT_STREQ(lua_tostring(L, 2), "hey!");
    // Constructors too, in each of their three forms.
    struct Form {
        const char* call;
        const char* after;
    } forms[] = {{"ProbePlain:new(6, 'tag')", "p:delete()"},
                 {"ProbePlain:new_local(6, 'tag')", "do end"},
                 {"ProbePlain(6, 'tag')", "do end"}};
    for (const Form& f : forms) {
        lua_settop(L, 0);
        ASSERT_EQ(run(std::string("local p, label = ") + f.call + "; local v = p:get(); " +
                      f.after + "; return v, label"),
                  "")
            << f.call;
        ASSERT_EQ(lua_gettop(L), 2) << f.call;
        EXPECT_EQ(lua_tonumber(L, 1), 6) << f.call;
        EXPECT_STREQ(lua_tostring(L, 2), "tag!") << f.call;
    }
    // Calling something that is no class still fails as before.
    EXPECT_NE(run("local o = ProbePlain(1); o()"), "");
}

TEST_F(ConventionsTest, ConstMethodsAcceptConstObjectsAndOthersRejectThem) {
    EXPECT_EQ(number("return ProbePlain:sharedConst():get()"), 3);
    EXPECT_EQ(eval("return tolua.type(ProbePlain:sharedConst())"), "const ProbePlain");
    EXPECT_EQ(run("ProbePlain:sharedConst():add(1)"),
              "error in function 'add'.\n     argument #1 is 'const ProbePlain'; 'ProbePlain' "
              "expected.\n");
}

TEST_F(ConventionsTest, BaseAccessorShowsTheObjectAsItsSecondBase) {
    EXPECT_EQ(number("return ProbeObject:create().__ProbeSecond__:secondValue()"), 7);
    EXPECT_EQ(eval("return tolua.type(ProbeObject:create().__ProbeSecond__)"), "ProbeSecond");
}

TEST_F(ConventionsTest, RegisteredBaseChainDecidesTypeChecks) {
    // ProbeObject derives from CCObject (registered base), so CCObject's methods accept it.
    EXPECT_EQ(number("local o = ProbeObject:create(); o:retain(); local n = o:retainCount(); "
                     "o:release(); return n"),
              2);
    // A plain class is no CCObject.
    EXPECT_EQ(
        run("CCObject.retain(ProbePlain:new_local())"),
        "error in function 'retain'.\n     argument #1 is 'ProbePlain'; 'CCObject' expected.\n");
}

TEST_F(ConventionsTest, AHandlerIdResultIsABoxedIdOwnedByTheScript) {
    ASSERT_EQ(run("p = ProbePlain:new_local(); p:setHandler(function() end); box = p:handlerBox()"),
              "");
    EXPECT_EQ(eval("return tolua.type(box)"), "LUA_FUNCTION");
    // The box is collected with the script's userdata (it was made with new, so it must be
    // deleted, not freed).
    ASSERT_EQ(run("box = nil; p = nil; collectgarbage('collect'); collectgarbage('collect')"), "");
}

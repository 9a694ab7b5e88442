// The engine's own script API as the scripts use it: nodes through the object map,
// tolua.cast, scheduled script functions, and a node destroyed under the script.
#include <gmock/gmock.h>

#include "CCArray.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "CCScheduler.h"
#include "ScriptTestSupport.h"

using namespace cocos2d;

// Every run, eval and number call compiles a separate chunk, so the tests keep objects in Lua
// globals to carry them from one call to the next. Where the frame loop would act, the tests do it
// by hand: they pop the autorelease pool and update the scheduler.
class EngineApiTest : public LuaEngineTest {};

TEST_F(EngineApiTest, NodesKeepOneUserdataAndCastUpgradesTheType) {
    // create hands back an autoreleased node, so the script takes its own reference with retain;
    // the release at the end of the test balances it.
    ASSERT_EQ(run("parent = CCNode:create(); parent:retain(); child = CCNode:create();"
                  "parent:addChild(child, 1, 7)"),
              "");
    // rawequal compares identity without metamethods, so this holds only if the lookup pushes the
    // same userdata that create returned.
    EXPECT_EQ(eval("return rawequal(parent:getChildByTag(7), child)"), "true");
    EXPECT_EQ(number("return parent:getChildrenCount()"), 1);

    CCArray* array = CCArray::create();
    array->addObject(CCNode::create());
    stack->pushCCObject(array, "CCArray");
    lua_setglobal(L, "array");
    EXPECT_EQ(eval("o = array:objectAtIndex(0); return tolua.type(o)"), "CCObject");
    EXPECT_EQ(eval("n = tolua.cast(o, 'CCNode'); n:setTag(5); return tolua.type(n)"), "CCNode");
    EXPECT_EQ(number("return n:getTag()"), 5);
    ASSERT_EQ(run("parent:release()"), "");
}

TEST_F(EngineApiTest, ANodeDestroyedUnderTheScriptReadsAsNull) {
    ASSERT_EQ(run("parent = CCNode:create(); parent:retain(); kid = CCNode:create(); "
                  "parent:addChild(kid)"),
              "");
    // Until this pop the pool also holds kid, and removing it from the parent would leave it
    // alive. The parent itself survives the pop through its retain.
    CCPoolManager::sharedPoolManager()->pop();  // end of frame: only the parent keeps kid
    ASSERT_EQ(run("parent:removeAllChildrenWithCleanup(true)"), "");
    EXPECT_EQ(run("kid:setTag(1)"), "invalid 'self' in function 'setTag'");
    // The parent's count goes 1 at create, 2 at retain, 1 at the pop and 0 here, so this release
    // destroys it.
    ASSERT_EQ(run("parent:release()"), "");
    EXPECT_EQ(run("parent:getTag()"), "invalid 'self' in function 'getTag'");
}

TEST_F(EngineApiTest, ScheduledScriptFunctionsRunUntilUnscheduled) {
    // Interval 0 asks for a call on each update, and false starts the timer unpaused.
    ASSERT_EQ(run("scheduler = CCDirector:sharedDirector():getScheduler();"
                  "entry = scheduler:scheduleScriptFunc(function(dt) ticks = (ticks or 0) + 1; "
                  "last = dt end, 0, false)"),
              "");
    EXPECT_GT(number("return entry"), 0);
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    scheduler->update(0.25f);  // the engine's timers start counting at their first update
    scheduler->update(0.25f);
    scheduler->update(0.25f);
    EXPECT_EQ(number("return ticks"), 2);
    // 0.25 is exact in binary, so it passes through float and double unchanged and can be compared
    // for equality.
    EXPECT_EQ(number("return last"), 0.25);
    ASSERT_EQ(run("scheduler:unscheduleScriptEntry(entry)"), "");
    scheduler->update(0.25f);
    scheduler->update(0.25f);
    EXPECT_EQ(number("return ticks"), 2);
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(EngineApiTest, StandardLibrariesAndBitOpAreOpen) {
    // The mask gives 15 and the shift gives 16, which add up to 31.
    EXPECT_EQ(number("return bit.band(0xff, 0x0f) + bit.lshift(1, 4)"), 31);
    EXPECT_EQ(eval("return type(string.format) .. type(table.insert) .. type(math.floor) .. "
                   "type(os.time) .. type(io.open) .. type(debug.traceback)"),
              "functionfunctionfunctionfunctionfunctionfunction");
    testing::internal::CaptureStdout();
    ASSERT_EQ(run("print('to', 'stdout', 1)"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to\tstdout\t1\n");
    // executeString returns the chunk's first result as an integer.
    EXPECT_EQ(stack->executeString("return 6 * 7"), 42);
    EXPECT_EQ(stack->executeString("syntax error here"), 0);
}

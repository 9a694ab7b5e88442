// The engine's script API as a game uses it: scenes, menus, layers, actions and audio built
// from Lua, touches sent through the view.
#include <string>

#include "CCAutoreleasePool.h"
#include "CCLuaEngine.h"
#include "UiFixture.h"

using namespace cocos2d;

namespace {

// Each test builds its objects in a Lua chunk, drives frames or touches from C++, and then reads
// the outcome back from Lua globals and the list of recorded sounds. A chunk passes on its results
// only through globals, because its locals are out of reach once run() returns. run() and global()
// share the one Lua state that SetUp takes from the engine, and both leave its stack as empty as
// they need it for the next call. Objects made in a chunk outlive it by being added to the running
// scene.
class ScriptApiTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        engine = CCLuaEngine::defaultEngine();
        // A fatal failure here returns from SetUp before L is set; gtest then skips the test body
        // but still calls TearDown.
        ASSERT_NE(engine, nullptr);
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        // The state is borrowed from the engine's stack, so the fixture does not close it.
        L = engine->getLuaStack()->getLuaState();
    }
    // The base fixture goes first, while the script engine is still registered, so whatever is
    // released there can still reach the engine. Swapping the two calls would take that away.
    void TearDown() override {
        UiFixture::TearDown();
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }
    // Runs a chunk; returns "" or the error text.
    std::string run(const std::string& code) {
        // With the stack emptied first, index -1 after a failure can only be the error value.
        lua_settop(L, 0);
        // The short circuit matters: lua_pcall runs only if the chunk compiled. Either failure
        // leaves its message on top of the stack, and asking for 0 results drops whatever the
        // chunk returns.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            // lua_tostring gives null for an error value that is neither string nor number, such
            // as a table, hence the "?". The text is copied before the stack is cleared, since Lua
            // may free the string afterwards.
            std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_settop(L, 0);
            return e;
        }
        return "";
    }
    // Turns a global into text so that tests can compare it with a literal. Nil and booleans are
    // spelled out by hand because lua_tostring returns null for them; a table or function gives
    // "?". A global that was not set reads as "nil", which keeps it apart from an empty string.
    std::string global(const char* name) {
        lua_getglobal(L, name);
        std::string value = lua_isnil(L, -1) ? "nil"
                            : lua_isboolean(L, -1)
                                ? (lua_toboolean(L, -1) ? "true" : "false")
                                : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        // Popped only after the text is copied, as the pointer is good only while the value is on
        // the stack.
        lua_pop(L, 1);
        return value;
    }
    CCLuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

}  // namespace

TEST_F(ScriptApiTest, MenuBuiltInLuaActivatesOnTapWithTagAndItem) {
    // Comparing with "" makes a Lua error show up as text in the failure message, and ASSERT stops
    // the test before it taps on a half-built scene.
    ASSERT_EQ(run(R"(
        taps, lastTag, sameItem = 0, nil, false
        local scene = CCDirector:sharedDirector():getRunningScene()
        local item = CCMenuItem:create()
        item:setContentSize(CCSizeMake(50, 50))
        item:setPosition(ccp(125, 125))
        item:setTag(7)
        item:registerScriptTapHandler(function(tag, sender)
            taps = taps + 1
            lastTag = tag
            sameItem = (sender == item)
        end)
        local menu = CCMenu:createWithItem(item)
        menu:setPosition(ccp(0, 0))
        scene:addChild(menu, 0, 5)
        effect = item:getEffect()
        isMenu = tolua.cast(scene:getChildByTag(5), "CCMenu") ~= nil
    )"),
              "");
    // The item spans 100 to 150 on both axes (50 wide, centred at 125), so this point hits it.
    tap(110, 110);
    EXPECT_EQ(global("taps"), "1");
    EXPECT_EQ(global("lastTag"), "7");
    // True only if the handler is given the same Lua object that the chunk created, not a second
    // wrapper that compares unequal.
    EXPECT_EQ(global("sameItem"), "true");
    // The item reports the bare file name; the "Sound/" folder appears only in what is played.
    EXPECT_EQ(global("effect"), "UI001.mp3");
    EXPECT_EQ(global("isMenu"), "true");
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Sound/UI001.mp3"}));
}

// The two layers register in the two touch modes. The one-by-one handler's return value at "began"
// decides whether it keeps the touch, while the other handler gets a flat array with three numbers
// per touch, hence the division by 3.
TEST_F(ScriptApiTest, LayerScriptTouchHandlerOneByOneAndAllAtOnce) {
    ASSERT_EQ(run(R"(
        events = ""
        local scene = CCDirector:sharedDirector():getRunningScene()
        local single = CCLayer:create()
        single:registerScriptTouchHandler(function(event, x, y)
            events = events .. event .. "(" .. x .. "," .. y .. ") "
            return y > 300   -- claims only in the upper half
        end, false, 0, true)
        single:setTouchEnabled(true)
        scene:addChild(single)
        multi = ""
        local all = CCLayer:create()
        all:registerScriptTouchHandler(function(event, points)
            multi = multi .. event .. "#" .. #points / 3 .. "@" .. points[1] .. " "
        end, true)
        all:setTouchEnabled(true)
        scene:addChild(all)
    )"),
              "");
    tap(100, 400);  // claimed and swallowed by the one-by-one handler
    tap(100, 100);  // refused: goes on to the all-at-once handler
    // The refused tap leaves a "began" but no "ended", since the layer did not claim it.
    EXPECT_EQ(global("events"), "began(100,400) ended(100,400) began(100,100) ");
    // Only the second tap is listed. If the first had not been swallowed, its two events would
    // stand here as well.
    EXPECT_EQ(global("multi"), "began#1@100 ended#1@100 ");
}

TEST_F(ScriptApiTest, ActionsSchedulerAndCallFuncHandlers) {
    // The node and the scheduler entry are kept in globals because later chunks need them. The
    // colour sum is 3 + 4 + 0.25 = 7.25, which is exact in binary and so prints without rounding
    // noise.
    ASSERT_EQ(run(R"(
        done, ticks = false, 0
        local node = CCNode:create()
        CCDirector:sharedDirector():getRunningScene():addChild(node)
        node:runAction(CCSequence:createWithTwoActions(
            CCMoveTo:create(0.1, ccp(50, 60)),
            CCCallFunc:create(function() done = true end)))
        local scheduler = CCDirector:sharedDirector():getScheduler()
        entry = scheduler:scheduleScriptFunc(function(dt) ticks = ticks + 1 end, 0, false)
        moved = node
        local arr = CCPointArray:create(2)
        arr:addControlPoint(ccp(1, 2))
        arr:addControlPoint(ccp(3, 4))
        pointCount = arr:count()
        local c = ccc4f(0.5, 0.25, 1, 1)
        colour = ccc3(1, 2, 3).b + ccc4(1, 2, 3, 4).a + c.g
        rectWidth = CCRectMake(1, 2, 30, 40).size.width
    )"),
              "");
    // These steps have to cover the 0.1 s move and the callback that follows it in the sequence.
    step(10);
    EXPECT_EQ(global("done"), "true");
    EXPECT_EQ(run("x, y = moved:getPositionX(), moved:getPositionY()"), "");
    // An exact "50" shows that the move ends on its target and not merely near it.
    EXPECT_EQ(global("x"), "50");
    EXPECT_EQ(global("y"), "60");
    EXPECT_EQ(run("CCDirector:sharedDirector():getScheduler():unscheduleScriptEntry(entry)"), "");
    std::string ticks = global("ticks");
    // An interval of 0 asks for a call per frame; the bound leaves room for one step without a
    // tick.
    EXPECT_GE(std::stoi(ticks), 9);
    step(3);
    EXPECT_EQ(global("ticks"), ticks);  // unscheduled
    EXPECT_EQ(global("pointCount"), "2");
    EXPECT_EQ(global("colour"), "7.25");
    EXPECT_EQ(global("rectWidth"), "30");
}

TEST_F(ScriptApiTest, AudioEffectsDirectorSizesAndErrors) {
    // The inner pcall catches the error from passing a table as handler, so the chunk itself still
    // succeeds and the message can be checked from C++.
    ASSERT_EQ(run(R"(
        local audio = SimpleAudioEngine:sharedEngine()
        id = audio:playEffect("Sound/fight.mp3")
        audio:setEffectsVolume(0.5)
        volume = audio:getEffectsVolume()
        local size = CCDirector:sharedDirector():getVisibleSize()
        visible = size.width .. "x" .. size.height
        local item = CCMenuItem:create()
        item:setEffect("")
        silent = item:getEffect()
        local ok, err = pcall(function() item:registerScriptTapHandler({}) end)
        tableError = err
    )"),
              "");
    EXPECT_NE(global("id"), "0");
    EXPECT_EQ(global("volume"), "0.5");
    EXPECT_EQ(global("visible"), "960x640");
    EXPECT_EQ(global("silent"), "");
    EXPECT_NE(global("tableError").find("[not function]"), std::string::npos)
        << global("tableError");
    // Giving the item an effect and reading it back plays nothing, so the direct call is the sole
    // entry.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Sound/fight.mp3"}));
}

// Scripts keep the audio engine in a variable; ending it (as a script may at shutdown, or the
// application at exit) must leave that variable usable: the next call starts audio afresh.
TEST_F(ScriptApiTest, AudioEngineKeptByAScriptSurvivesEnd) {
    // "end" is a reserved word in Lua, so the method is reached by a string index, and the class
    // table is passed by hand as self.
    ASSERT_EQ(run(R"(
        local audio = SimpleAudioEngine:sharedEngine()
        audio:setEffectsVolume(0.25)
        SimpleAudioEngine["end"](SimpleAudioEngine)
        volume = audio:getEffectsVolume()
        id = audio:playEffect("Sound/after.mp3")
        same = tostring(SimpleAudioEngine:sharedEngine() == audio)
    )"),
              "");
    // The 0.25 set before the end is gone: the restarted engine is back at full volume.
    EXPECT_EQ(global("volume"), "1");
    EXPECT_NE(global("id"), "0");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Sound/after.mp3"}));
}

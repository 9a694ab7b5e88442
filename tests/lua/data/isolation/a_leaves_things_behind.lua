-- First file of the isolation fixture: leaves a global, a loaded module, a child on the scene,
-- a scheduled function and log lines behind.
local t = require "testkit"
t.test("a leaves things behind", function()
    leftover = "from a"
    package.loaded["fixture.leftover"] = {}
    CCDirector:sharedDirector():getRunningScene():addChild(CCNode:create())
    CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
        leftover_calls = (leftover_calls or 0) + 1
    end, 0, false)
    game_log("logged by a")
    SimpleAudioEngine:sharedEngine():playEffect("left-over.wav")
    t.step(3)
    t.ok(leftover_calls and leftover_calls > 0, "the scheduled function ran in a")
    t.ok(#t.log() > 0, "a has log lines")
end)

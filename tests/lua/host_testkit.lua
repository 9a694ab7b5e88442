-- The test kit in the real client: frames of 1/60 s, a fresh scene per file, log capture.
local t = require "testkit"

local director = CCDirector:sharedDirector()

t.test("each file starts on an empty running scene", function()
    local scene = director:getRunningScene()
    t.ok(scene ~= nil, "a scene is running")
    t.eq(scene:getChildrenCount(), 0, "children of the fresh scene")
end)

t.test("step runs frames of 1/60 s", function()
    local dts = {}
    local scheduler = director:getScheduler()
    local id = scheduler:scheduleScriptFunc(function(dt) dts[#dts + 1] = dt end, 0, false)
    local frames = director:getTotalFrames()
    t.step(30)
    scheduler:unscheduleScriptEntry(id)
    t.eq(director:getTotalFrames() - frames, 30, "frames drawn")
    -- A timer's first update only starts its count, as the engine's timers do.
    t.eq(#dts, 29, "scheduled calls")
    for i, dt in ipairs(dts) do
        t.ok(math.abs(dt - 1 / 60) < 1e-6, "call " .. i .. " got dt " .. dt)
    end
    t.step(0)
    t.eq(director:getTotalFrames() - frames, 30, "step(0) runs no frame")
    t.step()
    t.eq(director:getTotalFrames() - frames, 31, "step() runs one frame")
end)

t.test("advance leaves the frame time alone", function()
    local frames = director:getTotalFrames()
    t.advance(250)
    t.eq(director:getTotalFrames(), frames, "no frame ran")
    local seen = {}
    local scheduler = director:getScheduler()
    local id = scheduler:scheduleScriptFunc(function(dt) seen[#seen + 1] = dt end, 0, false)
    t.step(2)
    scheduler:unscheduleScriptEntry(id)
    t.eq(#seen, 1, "one call after the priming frame")
    t.ok(math.abs(seen[1] - 1 / 60) < 1e-6, "the frame after advance is still 1/60 s")
end)

t.test("log returns the engine log lines since the last clear", function()
    t.clearLog()
    game_log("first line")
    game_log("second line")
    t.eq(t.log(), {"first line", "second line"}, "captured lines")
    t.clearLog()
    t.eq(t.log(), {}, "after clearLog")
end)

t.test("step moves the test clock with the frames", function()
    local before = getTimestamp()
    t.step(60)
    t.eq(getTimestamp() - before, 1000, "milliseconds after 60 frames")
    t.step(1)
    local after = getTimestamp() - before
    t.ok(after >= 1016 and after <= 1017, "one more frame, got " .. after)
end)

t.test("advance moves only the wall clock", function()
    local frames = director:getTotalFrames()
    local before = getTimestamp()
    t.advance(250)
    t.eq(getTimestamp() - before, 250, "milliseconds advanced")
    t.eq(director:getTotalFrames(), frames, "no frame ran")
end)

t.test("nodes added in a test are on the running scene", function()
    local scene = director:getRunningScene()
    scene:addChild(CCLayer:create())
    t.step(1)
    t.eq(scene:getChildrenCount(), 1, "children")
end)

t.test("sounds lists the effects played so far", function()
    local audio = SimpleAudioEngine:sharedEngine()
    t.eq(t.sounds(), {}, "nothing played in this file yet")
    audio:playEffect("click.wav")
    audio:playEffect("coin.wav")
    t.eq(t.sounds(), {"click.wav", "coin.wav"}, "played effects in order")
end)

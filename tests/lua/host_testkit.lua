-- The test kit in the real client: frames of 1/60 s, a fresh state per test, log capture,
-- waiting on a condition, the dev server, the file's own folder on package.path.
local t = require "testkit"

local director = CCDirector:sharedDirector()

t.test("each test starts on an empty running scene", function()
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

-- The next test checks that none of this reaches it.
local leftScene, leftTimer = nil, 0
t.test("a test leaves a node, a log line, a sound and a timer behind", function()
    leftScene = director:getRunningScene()
    leftScene:addChild(CCLayer:create())
    game_log("left behind")
    SimpleAudioEngine:sharedEngine():playEffect("left.wav")
    director:getScheduler():scheduleScriptFunc(function() leftTimer = leftTimer + 1 end, 0, false)
    t.step(2)
    t.ok(leftTimer > 0, "the timer ran in its own test")
end)

t.test("the next test starts without them", function()
    local scene = director:getRunningScene()
    t.ok(scene ~= leftScene, "a new scene")
    t.eq(scene:getChildrenCount(), 0, "no children")
    t.eq(t.log(), {}, "no log lines")
    t.eq(t.sounds(), {}, "no sounds")
    local ticks = leftTimer
    t.step(3)
    t.eq(leftTimer, ticks, "the earlier test's timer no longer runs")
end)

t.test("waitUntil steps frames until the condition holds and returns its value", function()
    local frames = director:getTotalFrames()
    local target = frames + 5
    local got = t.waitUntil(function()
        return director:getTotalFrames() >= target and "reached"
    end, 10)
    t.eq(got, "reached", "the condition's value")
    t.eq(director:getTotalFrames(), target, "no frame more than needed")
    t.eq(t.waitUntil(function() return 7 end, 0), 7, "a limit of 0 only asks once")
    t.eq(director:getTotalFrames(), target, "and runs no frame")
    local ok, why = pcall(t.waitUntil, function() return false end, 3, "the impossible")
    t.eq(ok, false, "fails at the limit")
    t.ok(why:find("t.waitUntil: the impossible did not hold within 3 frames", 1, true), why)
    t.eq(director:getTotalFrames(), target + 3, "after running the frames it was given")
end)

t.test("the test file's folder is on package.path", function()
    local devserver = require "support.devserver"
    t.eq(type(devserver.start), "function", "a helper beside the file")
    t.eq(package.loaded["support.devserver"], devserver, "loaded once")
end)

-- Ports of the servers of the next test, checked after it has ended.
local earlier = {}
t.test("devserver starts a dev server for this test on free ports", function()
    local host, port, httpPort = t.devserver()
    local _, other = t.devserver()
    t.ok(port ~= other, "two servers, two ports")
    earlier = { host = host, port = port, other = other }
    local conn = GameConnection(host, port)
    t.eq(conn:connect(), 0, "a client connects")
    conn:start()
    local hello = ProtocolPacket()
    hello:type(1)
    hello:writeString("lantern-bearer")  -- the dev server's demo account
    conn:sendPacket(hello)
    local challenge = t.waitUntil(function() return conn:getPacket() end, 600, "the challenge")
    t.eq(challenge:type(), 2, "the server answers with its challenge")
    challenge:release()
    t.stopDevserver(other)
    local gone = GameConnection(host, other)
    t.ok(gone:connect() ~= 0, "stopDevserver ends it at once")
    local ok, why = pcall(t.devserver, { colour = "red" })
    t.eq(ok, false, "an unknown option is refused")
    t.ok(why:find("unknown option 'colour'", 1, true), why)
end)

t.test("the dev servers of a test are stopped when it ends", function()
    t.ok(earlier.port, "the earlier test ran")
    local conn = GameConnection(earlier.host, earlier.port)
    t.ok(conn:connect() ~= 0, "nothing listens on the earlier test's port")
end)

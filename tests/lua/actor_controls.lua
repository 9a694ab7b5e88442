-- The hero's controls as the scripts use them: the moving sprite's reports (enemy within
-- reach, end of a path), and the stick layer's pad driven by testkit touches and frames.
-- Fixtures: tools/art/make_actor_fixtures.py.
local t = require "testkit"

local data = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") .. "/data/actors"
local cache = FileTools:sharedFileTools():getDownloadDir()

local copyFile = require("support.files").copy

-- The pad's images and the placeholder figure are the game's files, found in the cache.
os.execute("mkdir -p '" .. cache .. "/Login' '" .. cache .. "/local/bz'")
for _, f in ipairs({ "Login/joystick_bg.png", "Login/joystick_rocker.png", "local/bz/bz00000_dj.plist",
                     "local/bz/bz00000_dj.png" }) do
    copyFile(data .. "/" .. f, cache .. "/" .. f)
end
CCFileUtils:sharedFileUtils():purgeCachedEntries()

local function scene() return CCDirector:sharedDirector():getRunningScene() end

local function hero(x, y)
    local h = MonsterSprite:create("zz0")  -- no such figure: the placeholder stays
    h:setPosition(ccp(x, y))
    scene():addChild(h)
    return h
end

t.test("only the first enemy within 80 points is reported, once until re-armed", function()
    local h = hero(100, 100)
    local far, near1, near2 = hero(100, 181), hero(150, 150), hero(60, 100)
    near1:setTag(1)
    local enemies = CCArray:create()
    enemies:addObject(far)
    enemies:addObject(near1)
    enemies:addObject(near2)
    h:setEnemy(enemies)
    local reports = {}
    h:registerScriptHandler(function(name, sprite, enemy)
        reports[#reports + 1] = { name, sprite, enemy }
    end)
    t.step(3)
    t.eq(#reports, 1, "one report")
    t.eq(reports[1][1], "enumStopCallback")
    t.eq(reports[1][2], h)
    t.eq(reports[1][3], near1, "the first one within reach in array order")
    h:setCollideStates(enumNoTouch)
    h:removeEnemyByTag(1)
    t.step(1)
    t.eq(#reports, 2, "re-armed")
    t.eq(reports[2][3], near2)
    h:unRegisterScriptHandler()
    h:setCollideStates(enumNoTouch)
    t.step(2)
    t.eq(#reports, 2, "no handler, no report")
end)

t.test("a path walk ends with the stop handler and an emptied array", function()
    local h = hero(100, 100)
    local stops = 0
    h:registerStopScriptHandler(function() stops = stops + 1 end)
    local path = CCPointArray:create(2)
    path:addControlPoint(ccp(140, 100))
    path:addControlPoint(ccp(140, 60))
    h:walkWithMulPoint(path)
    t.eq(h:getActionState(), enumActionStateRight)
    t.waitUntil(function() return h:getActionState() == enumActionStateStop end, 120, "the walk's end")
    t.eq(stops, 1)
    t.eq(path:count(), 0, "the script's own array was used up")
    t.ok(math.abs(h:getPositionY() - 60) < 6, "at the last point: " .. h:getPositionY())

    local here = hero(50, 50)
    local one = CCPointArray:create(1)
    one:addControlPoint(ccp(50, 50))
    here:registerStopScriptHandler(function() stops = stops + 1 end)
    here:checkDirection(ccp(1, 0))
    here:walkWithMulPoint(one)
    t.eq(here:getActionState(), 0, "already there: stops at once")
    t.step(1)
    t.eq(stops, 1, "without calling the stop handler")
end)

t.test("wrong arguments give the binding layer's messages", function()
    local h = hero(0, 0)
    local ok, err = pcall(function() h:walkWithPoint("north") end)
    t.ok(not ok and err:find("error in function 'walkWithPoint'", 1, true), err)
    ok, err = pcall(function() MovingSprite.walkWithPoint(nil, ccp(1, 1)) end)
    t.ok(not ok and err:find("invalid 'self' in function 'walkWithPoint'", 1, true), err)
end)

-- A stick layer on the scene with its events recorded.
local function stick()
    local events = {}
    local h = hero(400, 300)
    local layer = StickLayer:create(h, function(name, a, b) events[#events + 1] = { name, a, b } end)
    scene():addChild(layer)
    local pad = tolua.cast(layer:getChildren():objectAtIndex(0), "CCSprite")
    local thumb = tolua.cast(pad:getChildren():objectAtIndex(0), "CCSprite")
    return layer, pad, thumb, events
end

local function last(events, name)
    for i = #events, 1, -1 do
        if events[i][1] == name then return events[i] end
    end
end

local function count(events, name)
    local n = 0
    for _, e in ipairs(events) do
        if e[1] == name then n = n + 1 end
    end
    return n
end

t.test("the pad: its images, place and opacity", function()
    local _, pad, thumb = stick()
    t.eq(pad:getPositionX(), 150)
    t.eq(pad:getPositionY(), 150)
    t.eq(pad:getOpacity(), 100)
    t.eq(thumb:getOpacity(), 100)
    t.eq(thumb:getPositionX(), 64, "the thumb sits at the content centre")
    t.eq(pad:getContentSize().width, 128)
    local own = DirectionPad:create(CCString:create("Login/joystick_bg.png"),
        CCString:create("Login/joystick_rocker.png"), 40)
    t.ok(own ~= nil and own:getOpacity() == 100, "a pad of the scripts' own")
    t.eq(DirectionPad:create(CCString:create("Login/none.png"), CCString:create("Login/joystick_rocker.png"), 40),
        nil, "a missing image gives no pad")
end)

t.test("a touch 64 points from the centre is claimed, 64.1 is not", function()
    local _, _, _, events = stick()
    t.touch("began", 1, 214.1, 150)
    t.touch("ended", 1, 214.1, 150)
    t.eq(#events, 0, "outside the radius")
    t.touch("began", 2, 214, 150)
    local e = last(events, "stickLayerMoveEvent")
    t.ok(e and e[2] == 1 and e[3] == 0, "straight to the right reports (1, 0) at once")
    t.touch("moved", 2, 200, 160)
    t.touch("moved", 2, 205, 152)
    t.eq(count(events, "stickLayerMoveEvent"), 3, "every move reports, in one sector the same")
    e = last(events, "stickLayerMoveEvent")
    t.eq(e[2], 1)
    t.eq(e[3], 0)
    t.touch("ended", 2, 205, 152)
end)

t.test("dragged far outside, the thumb stays on the rim toward the finger", function()
    local _, _, thumb, events = stick()
    t.touch("began", 1, 150, 150)
    local cases = {
        { 400, 150, 128, 64, 1, 0 }, { 150, 400, 64, 128, 0, 1 }, { -100, 150, 0, 64, -1, 0 },
        { 150, -100, 64, 0, 0, -1 }, { 400, 400, 64 + 45.25, 64 + 45.25, 1, 1 },
    }
    for _, c in ipairs(cases) do
        t.touch("moved", 1, c[1], c[2])
        t.ok(math.abs(thumb:getPositionX() - c[3]) < 0.01 and math.abs(thumb:getPositionY() - c[4]) < 0.01,
            string.format("toward (%d, %d): thumb at %.2f, %.2f", c[1], c[2], thumb:getPositionX(), thumb:getPositionY()))
        local e = last(events, "stickLayerMoveEvent")
        t.ok(e[2] == c[5] and e[3] == c[6], "direction of " .. c[1] .. "," .. c[2])
    end
    t.touch("ended", 1, 400, 400)
end)

t.test("holding sends a hold event every frame; release ends it and the thumb glides back", function()
    local _, _, thumb, events = stick()
    t.touch("began", 1, 150, 180)
    t.step(5)
    t.eq(count(events, "stickLayerHoldEvent"), 5, "one a frame")
    local e = last(events, "stickLayerHoldEvent")
    t.ok(e[2] == 0 and e[3] == 1, "with the last direction")
    t.touch("moved", 1, 170, 190)
    t.touch("ended", 1, 171, 191)
    e = last(events, "stickLayerEndEvent")
    t.ok(e and e[2] == 171 and e[3] == 191, "the finger's last location")
    local holds = count(events, "stickLayerHoldEvent")
    t.step(15)
    t.eq(count(events, "stickLayerHoldEvent"), holds, "no hold events once released")
    t.ok(thumb:getPositionX() > 64.5 and thumb:getPositionX() < 84, "half way back: " .. thumb:getPositionX())
    t.touch("began", 2, 160, 150)
    t.step(20)
    t.ok(math.abs(thumb:getPositionX() - 74) < 0.01 and math.abs(thumb:getPositionY() - 64) < 0.01,
        "a new touch stops the glide")
    t.touch("ended", 2, 160, 150)
    t.step(31)
    t.ok(math.abs(thumb:getPositionX() - 64) < 0.01 and math.abs(thumb:getPositionY() - 64) < 0.01,
        "back at the centre after 0.5 s")
end)

t.test("the pad claims its touches before the layers beneath and keeps them", function()
    local _, _, _, events = stick()
    local beneath = {}
    local layer = CCLayer:create()
    layer:registerScriptTouchHandler(function(phase, x, y)
        beneath[#beneath + 1] = phase
        return true
    end, false, -127, false)
    layer:setTouchEnabled(true)
    scene():addChild(layer)
    t.touch("began", 1, 160, 150)
    t.touch("moved", 1, 170, 150)
    t.touch("ended", 1, 170, 150)
    t.eq(#beneath, 0, "swallowed by the pad at priority -128")
    t.eq(count(events, "stickLayerEndEvent"), 1)
    t.touch("began", 2, 400, 400)
    t.touch("ended", 2, 400, 400)
    t.eq(beneath[1], "began", "outside the pad the touch goes on")
end)

-- Flips, cross-fades and progress wipes between two scenes, probed in the frames the client
-- draws: a red scene gives way to a blue one over one second (60 frames).
local t = require "testkit"

local director = CCDirector:sharedDirector()

local scenes = require "support.scenes"
local filled = scenes.filled
local colourAt = scenes.colourAt

-- Starts the transition make(1, next) from a red scene; returns the blue scene, its events
-- and the window's centre. The first frame of the transition has been drawn.
local function begin(make)
    director:replaceScene(filled(255, 0, 0))
    t.step(1)
    local nextScene = filled(0, 0, 255)
    local events = {}
    nextScene:registerScriptHandler(function(event) events[#events + 1] = event end)
    local transition = make(1, nextScene)
    t.ok(transition ~= nil, "created")
    director:replaceScene(transition)
    t.step(1)
    local size = director:getWinSize()
    return nextScene, events, size.width / 2, size.height / 2
end

-- The new scene runs at the end and was told once that the transition is over.
local function ends(nextScene, events)
    t.waitUntil(function() return director:getRunningScene() == nextScene end, 70,
        "the new scene running")
    t.step(2)
    t.eq(table.concat(events, ","), "enter,enterTransitionFinish", "entered once, finished once")
    t.eq(nextScene:getScaleX(), 1, "at its size")
    t.eq(colourAt(director:getWinSize().width - 2, 2), "blue", "filling the window")
end

-- At a quarter of the time the old scene has turned by 45 degrees: nearer edges reach farther
-- from the centre than farther ones ("out" points lie outside the turned scene, "in" points
-- inside); at three quarters the new scene is 45 degrees from facing the viewer, so a corner
-- off the axis is not covered yet.
local flips = {
    { "FlipX, right edge away", function(d, s) return CCTransitionFlipX:create(d, s) end,
        inside = { { -400, 0 } }, outside = { { 400, 0 } } },
    { "FlipX, left edge away",
        function(d, s) return CCTransitionFlipX:create(d, s, kCCTransitionOrientationLeftOver) end,
        inside = { { 400, 0 } }, outside = { { -400, 0 } } },
    { "FlipY, upper edge away", function(d, s) return CCTransitionFlipY:create(d, s) end,
        inside = { { 0, -250 } }, outside = { { 0, 250 } } },
    { "FlipY, lower edge away",
        function(d, s) return CCTransitionFlipY:create(d, s, kCCTransitionOrientationDownOver) end,
        inside = { { 0, 250 } }, outside = { { 0, -250 } } },
    { "FlipAngular", function(d, s) return CCTransitionFlipAngular:create(d, s) end,
        -- about the rising diagonal; the upper left half comes nearer
        inside = { { 250, 250 }, { -250, -250 }, { -300, 300 } }, outside = { { 300, -300 } },
        corner = { 470, -310 } },
    { "ZoomFlipX", function(d, s) return CCTransitionZoomFlipX:create(d, s) end,
        inside = { { -300, 0 } }, outside = { { 0, 280 }, { 400, 0 } } },
    { "ZoomFlipY", function(d, s) return CCTransitionZoomFlipY:create(d, s) end,
        inside = { { 0, -200 } }, outside = { { 420, 0 }, { 0, 250 } } },
}

t.test("a flip turns the old scene away in the first half and the new one in in the second", function()
    for _, case in ipairs(flips) do
        local name = case[1]
        local nextScene, events, cx, cy = begin(case[2])
        t.step(14)
        t.eq(colourAt(cx, cy), "red", name .. ": the old scene a quarter in")
        for _, p in ipairs(case.inside) do
            t.eq(colourAt(cx + p[1], cy + p[2]), "red", name .. ": near side at " .. p[1] .. "," .. p[2])
        end
        for _, p in ipairs(case.outside) do
            t.eq(colourAt(cx + p[1], cy + p[2]), "black", name .. ": far side at " .. p[1] .. "," .. p[2])
        end
        t.step(30)
        t.eq(colourAt(cx, cy), "blue", name .. ": the new scene three quarters in")
        local corner = case.corner or { 470, 310 }  -- a corner off the axis of the turn
        t.eq(colourAt(cx + corner[1], cy + corner[2]), "black", name .. ": not yet facing the viewer")
        ends(nextScene, events)
    end
end)

t.test("a cross-fade mixes the old scene's picture into the new scene", function()
    local nextScene, events, cx, cy = begin(function(d, s) return CCTransitionCrossFade:create(d, s) end)
    t.step(14)
    local r, _, b = t.pixel(cx, cy)
    t.ok(r > 170 and b > 30 and b < 85, "mostly the old scene a quarter in: " .. r .. "," .. b)
    t.step(15)
    r, _, b = t.pixel(cx + 300, cy - 200)
    t.ok(math.abs(r - 128) < 20 and math.abs(b - 128) < 20, "half and half: " .. r .. "," .. b)
    ends(nextScene, events)
end)

-- Where the new scene shows a quarter of the time in, and where the old one still does.
local wipes = {
    { "RadialCW", function(d, s) return CCTransitionProgressRadialCW:create(d, s) end,
        new = { 150, 150 }, old = { { -150, 150 }, { 150, -150 } } },
    { "RadialCCW", function(d, s) return CCTransitionProgressRadialCCW:create(d, s) end,
        new = { -150, 150 }, old = { { 150, 150 }, { -150, -150 } } },
    { "Horizontal", function(d, s) return CCTransitionProgressHorizontal:create(d, s) end,
        new = { -400, 0 }, old = { { -100, 0 }, { 400, 200 } } },
    { "Vertical", function(d, s) return CCTransitionProgressVertical:create(d, s) end,
        new = { 0, 250 }, old = { { 0, 0 }, { 300, -250 } } },
}

t.test("a progress wipe uncovers the new scene from its side while the old one shrinks", function()
    for _, case in ipairs(wipes) do
        local name = case[1]
        local nextScene, events, cx, cy = begin(case[2])
        t.eq(colourAt(cx + case.new[1], cy + case.new[2]), "red", name .. ": all old at the start")
        t.step(14)
        t.eq(colourAt(cx + case.new[1], cy + case.new[2]), "blue", name .. ": the new scene uncovered")
        for _, p in ipairs(case.old) do
            t.eq(colourAt(cx + p[1], cy + p[2]), "red", name .. ": the old scene at " .. p[1] .. "," .. p[2])
        end
        ends(nextScene, events)
    end
end)

-- The tutorial overlays: masks that block, holes (and their edges) that pass, circle holes
-- that pass their whole square, the handlers, and the guide sprite's deferred priority.
local t = require "testkit"
local w = require "support.widgets"

-- A white screen with a swallowing touch layer under the overlay (priority 10) that counts
-- the touches it gets.
local function button()
    local seen = { n = 0 }
    local floor = CCLayerColor:create(ccc4(255, 255, 255, 255))
    floor:registerScriptTouchHandler(function(e)
        if e == "began" then seen.n = seen.n + 1 end
        return true
    end, false, 10, true)
    floor:setTouchEnabled(true)
    w.scene():addChild(floor)
    return seen
end

local function passes(seen, x, y)
    local before = seen.n
    t.tap(x, y)
    return seen.n > before
end

w.test("a guide layer's mask blocks the screen; a hole's box passes, edges included", function()
    local seen = button()
    local guide = CGuideLayer:create()
    w.scene():addChild(guide)
    guide:setRect(ccp(300, 300), CCSizeMake(100, 50))  -- the first hole builds the mask
    local cases = {
        { 300, 300, true }, { 350, 300, true }, { 250, 275, true }, { 300, 325, true },
        { 350.5, 300, false }, { 300, 325.5, false }, { 249.5, 300, false }, { 700, 500, false },
    }
    for _, c in ipairs(cases) do
        t.eq(passes(seen, c[1], c[2]), c[3], "touch at " .. c[1] .. "," .. c[2])
    end
    t.step(1)
    local r = t.pixel(300, 300)
    t.eq(r, 255, "the hole shows the screen beneath")
    r = t.pixel(600, 500)
    t.ok(math.abs(r - 145) <= 2, "the veil darkens the rest (alpha 110): " .. r)
    -- A circle's box is its square: a corner outside the circle passes too.
    guide:setCircle(ccp(600, 300), 40)
    t.ok(passes(seen, 638, 338), "the circle's square corner")
    t.ok(not passes(seen, 641, 300), "beyond the square")
    -- setRect(rect) cuts the rectangle itself (origin at its lower-left corner).
    guide:setRect(CCRectMake(100, 400, 120, 60))
    t.ok(passes(seen, 101, 401) and passes(seen, 219, 459), "inside setRect(rect)")
    t.ok(not passes(seen, 99, 401), "left of it")
    guide:removeRectsStencil()
    t.ok(not passes(seen, 300, 300), "after removeRectsStencil every touch is blocked")
end)

w.test("without a mask the guide layer answers with its flag and calls its handler", function()
    local seen = button()
    local guide = CGuideLayer:create()
    local calls = 0
    guide:setTouchHandler(function(...) calls = calls + 1; t.eq(select("#", ...), 0, "no arguments") end)
    w.scene():addChild(guide)
    t.ok(passes(seen, 500, 300), "flag false: the touch passes")
    t.eq(calls, 1, "and the handler ran")
    guide:setTouchFlag(true)
    t.ok(not passes(seen, 500, 300), "flag true: the touch is taken")
    t.eq(calls, 2, "the handler ran again")
    guide:initMask()
    t.ok(not passes(seen, 500, 300), "with a mask and no hole everything is blocked")
    t.eq(calls, 2, "and the handler is not called")
    guide:removeMask()
    guide:setTouchFlag(false)
    t.ok(passes(seen, 500, 300), "after removeMask it answers with its flag again")
    guide:setRect(ccp(100, 100), CCSizeMake(20, 20))
    t.ok(not passes(seen, 500, 300), "a new hole rebuilds the mask")
end)

w.test("a guide sprite takes touches outside its hole and passes those inside", function()
    local seen = button()
    local guide = CGuideSprite:create()
    local steps, values = 0, {}
    guide:setStepHandler(function() steps = steps + 1 end)
    guide:setTouchHandler(function(v) values[#values + 1] = v end, 42)
    w.scene():addChild(guide)
    t.ok(not passes(seen, 300, 300), "no hole: taken")
    t.eq(values[1], 42, "the touch handler gets its number")
    guide:setTouchRect(100, 50, ccp(200, 200))
    t.ok(passes(seen, 250, 225) and passes(seen, 200, 200) and passes(seen, 300, 250),
        "inside the hole and on its edges: passes")
    t.eq(steps, 3, "the step handler hears each")
    t.ok(not passes(seen, 300.5, 225), "outside: taken")
    t.eq(#values, 1, "the touch handler is not called while there is a hole")
    t.step(1)
    local r = t.pixel(250, 225)
    t.eq(r, 255, "the hole is clear")
    r = t.pixel(600, 500)
    t.ok(math.abs(r - 128) <= 2, "the veil is half black: " .. r)
    -- A zero side keeps the hole.
    guide:setTouchRect(0, 80, ccp(500, 500))
    t.ok(passes(seen, 250, 225), "the old hole stays")
    guide:removeMask()
    t.ok(not passes(seen, 250, 225), "removeMask: every touch taken again")
    t.eq(#values, 2, "and reported to the touch handler")
end)

w.test("a guide sprite's priority changes at the next entry to the stage", function()
    local seen = button()
    local guide = CGuideSprite:create()
    w.scene():addChild(guide)
    t.ok(not passes(seen, 300, 300), "at -128 it comes before the button")
    guide:setTouchPriority(20)
    t.ok(not passes(seen, 300, 300), "still -128 while on stage")
    guide:retain()
    guide:removeFromParentAndCleanup(false)
    w.scene():addChild(guide)
    guide:release()
    t.ok(passes(seen, 300, 300), "after re-entry it is at 20, behind the button")
    guide:setSwallowsTouched(false)
end)

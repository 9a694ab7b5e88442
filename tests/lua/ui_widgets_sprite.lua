-- MySprite: touch-began, touch-end, release, long press, double tap, tap zones, setMyTag and
-- the radio window, with touches at world points and the test clock.
local t = require "testkit"
local w = require "support.widgets"


local scene = w.scene

-- A 200 x 200 sprite whose bottom-left corner is at (x, y), with every handler counting.
local function spriteAt(x, y)
    local s = MySprite:create()
    s:setContentSize(CCSizeMake(200, 200))
    s:setAnchorPoint(ccp(0, 0))
    s:setPosition(ccp(x, y))
    local calls = {}
    local function count(name)
        return function(sprite, touch)
            calls[#calls + 1] = name
            calls.sprite, calls.touch = sprite, touch
        end
    end
    s:setCallback(count("long"), count("release"))
    s:setDoubleCallback(count("double"))
    s:setSingleCallback(count("single"))
    s:setTouchBeginCallback(count("begin"))
    s:setTouchEndCallback(count("end"))
    scene():addChild(s)
    return s, calls
end

local function press(x, y) t.touch("began", 1, x, y) end
local function lift(x, y) t.touch("ended", 1, x, y) end

w.test("a tap in the middle runs begin, end, release and single in that order", function()
    local s, calls = spriteAt(100, 100)
    press(200, 200)
    lift(200, 200)
    t.eq(table.concat(calls, " "), "begin end release single", "handlers")
    t.ok(calls.sprite == s, "the sprite argument")
    t.eq(tolua.type(calls.touch), "CCTouch", "the touch argument")
    t.ok(s.touchBeginTime == MySprite:millisecondNow(), "touchBeginTime is the press time")
end)

w.test("touches on the content edge are taken, outside they are not", function()
    local cases = {
        { 100, 100, true }, { 300, 300, true }, { 300, 150, true },
        { 99.5, 150, false }, { 150, 300.5, false },
    }
    for _, c in ipairs(cases) do
        local _, calls = spriteAt(100, 100)
        press(c[1], c[2])
        lift(c[1], c[2])
        t.eq(calls[1] == "begin", c[3], "press at " .. c[1] .. "," .. c[2])
        scene():removeAllChildrenWithCleanup(true)
        t.advance(1000)
    end
end)

w.test("double tap: 299 ms fires, 300 ms re-arms, a third quick release only arms", function()
    local _, calls = spriteAt(100, 100)
    local function doubles()
        local n = 0
        for _, c in ipairs(calls) do if c == "double" then n = n + 1 end end
        return n
    end
    press(200, 200); lift(200, 200)
    t.advance(300)
    press(200, 200); lift(200, 200)
    t.eq(doubles(), 0, "300 ms apart is no double tap")
    t.advance(299)
    press(200, 200); lift(200, 200)
    t.eq(doubles(), 1, "299 ms after the re-arming release")
    t.advance(100)
    press(200, 200); lift(200, 200)
    t.eq(doubles(), 1, "the release after a double tap only arms")
    local singles = 0
    for _, c in ipairs(calls) do if c == "single" then singles = singles + 1 end end
    t.eq(singles, 4, "every release in the zone is also a single tap")
end)

w.test("long press fires once at 0.6 s, also after a cancel, and the release still reports", function()
    local _, calls = spriteAt(100, 100)
    press(200, 200)
    t.step(35)
    t.eq(#calls, 1, "nothing but begin before 0.6 s")
    t.step(2)
    t.eq(calls[2], "long", "long press after 0.6 s")
    t.step(60)
    t.eq(#calls, 2, "only once")
    lift(200, 200)
    t.eq(table.concat(calls, " "), "begin long end release single", "release after the long press")

    local _, calls2 = spriteAt(500, 100)
    press(600, 200)
    t.touch("cancelled", 1, 600, 200)
    t.step(38)
    t.eq(table.concat(calls2, " "), "begin long", "a cancelled touch still long-presses")
    t.eq(tolua.type(calls2.touch), "CCTouch", "with the touch it began with")

    local _, calls3 = spriteAt(100, 350)
    press(200, 450)
    t.step(20)
    lift(200, 450)
    t.step(40)
    t.eq(table.concat(calls3, " "), "begin end release single", "a short press has no long press")
end)

w.test("tap zones: a centre box without a size, the whole sprite with one", function()
    -- centre (200, 200): the box is 175 < x < 225, 150 < y < 250
    local cases = {
        { 200, 200, true }, { 224, 249, true }, { 225, 200, false }, { 200, 150, false },
        { 120, 120, false },
    }
    for _, c in ipairs(cases) do
        local _, calls = spriteAt(100, 100)
        press(200, 200)
        lift(c[1], c[2])
        t.eq(calls[#calls] == "single", c[3], "centre box at " .. c[1] .. "," .. c[2])
        scene():removeAllChildrenWithCleanup(true)
        t.advance(1000)
    end
    local s, calls = spriteAt(100, 100)
    local singles = 0
    s:setSingleCallback(function() singles = singles + 1 end, CCSizeMake(0, 50))
    press(120, 120); lift(120, 120)
    t.eq(singles, 0, "a size of width 0 leaves the centre box")
    s:setSingleCallback(function() singles = singles + 1 end, CCSizeMake(1, 1))
    t.advance(1000)
    press(120, 120); lift(120, 120)
    t.eq(singles, 1, "any set size selects the whole sprite")
    t.advance(1000)
    press(100, 100); lift(100, 100)
    t.eq(singles, 1, "a release on the edge is not inside")
    t.advance(1000)
    press(150, 150); lift(700, 600)
    t.eq(singles, 1, "a release outside the sprite is no single tap")
    t.eq(calls[#calls], "release", "but still a release")
end)

w.test("setMyTag adds b, or 10 minus b for negative b", function()
    local s = MySprite:create()
    local cases = { { 3, -2, 15 }, { 3, 2, 5 }, { 3, 0, 3 }, { 0, -1, 11 }, { 7.9, 1.9, 8 } }
    for _, c in ipairs(cases) do
        s:setMyTag(c[1], c[2])
        t.eq(s:getMyTag(), c[3], "setMyTag(" .. c[1] .. ", " .. c[2] .. ")")
    end
    s:setMyTag(2147483647, -10)
    t.ok(type(s:getMyTag()) == "number", "extreme values wrap instead of failing")
end)

w.test("inside a radio menu item the sprite only takes touches in the menu's window", function()
    local item = CCMenuItemSprite:create(CCSprite:create("red.png"), nil)
    local menu = CCMenuRadio:createWithItem(item)
    menu:setPosition(ccp(0, 0))
    local s, calls = MySprite:create(), nil
    s:setContentSize(CCSizeMake(200, 200))
    s:setAnchorPoint(ccp(0, 0))
    s:setPosition(ccp(0, 0))
    local begins, longs = 0, 0
    s:setTouchBeginCallback(function() begins = begins + 1 end)
    s:setCallback(function() longs = longs + 1 end, function() end)
    item:addChild(s)
    item:setPosition(ccp(100, 100))
    menu:setViewRect(CCRectMake(0, 0, 150, 150))
    scene():addChild(menu)
    -- the sprite spans (100..300); the window (0..150) at a 960 x 640 visible size
    t.touch("began", 1, 140, 140)
    t.step(40)
    t.eq(longs, 1, "inside the window: accepted")
    t.touch("ended", 1, 140, 140)
    t.touch("began", 2, 250, 250)
    t.step(40)
    t.eq(begins, 2, "the begin handler runs even outside the window")
    t.eq(longs, 1, "outside the window: refused")
    t.touch("ended", 2, 250, 250)
    t.ok(calls == nil, "no other handler")
end)

w.test("create forms: empty name, a file, frames, and bad arguments", function()
    t.ok(MySprite:create("") ~= nil, "an empty file name is an empty sprite")
    local s = MySprite:create("red.png")
    t.eq(s:getContentSize().width, 64, "from a file")
    t.ok(MySprite:create("no_such.png") == nil, "a missing file gives nil")
    t.ok(MySprite:createWithSpriteFrameName("no_such_frame.png") == nil, "an uncached frame gives nil")
    local ok, err = pcall(MySprite.create, MySprite, {})
    t.ok(not ok and err:find("error in function 'create'", 1, true) ~= nil, err)
    t.ok(err:find("argument #2 is 'table'; '[no object]' expected", 1, true) ~= nil, err)
    ok, err = pcall(s.setDoubleCallback, s, {})
    t.ok(not ok and err:find("[not function]", 1, true) ~= nil, err)
    t.ok(tolua.type(s.__CCTouchDelegate__) == "CCTouchDelegate", "second base accessor")
end)

w.test("the delegate priority and swallow flag apply at the next onEnter", function()
    local layerTouches = 0
    local layer = CCLayer:create()
    layer:registerScriptTouchHandler(function() layerTouches = layerTouches + 1; return true end,
        false, 10, false)
    layer:setTouchEnabled(true)
    scene():addChild(layer)
    local s = spriteAt(100, 100)
    t.tap(200, 200)
    t.eq(layerTouches, 2, "a non-swallowing sprite lets the layer see the touch")
    s:setDelegate(-5, true)
    t.tap(200, 200)
    t.eq(layerTouches, 4, "not before the sprite enters again")
    s:retain()
    s:removeFromParentAndCleanup(false)
    scene():addChild(s)
    s:release()
    t.tap(200, 200)
    t.eq(layerTouches, 4, "a swallowing sprite keeps the touch")
end)

w.test("a begin handler that removes its sprite ends the touch there", function()
    local s = MySprite:create()
    s:setContentSize(CCSizeMake(100, 100))
    s:setPosition(ccp(300, 300))
    local releases = 0
    s:setTouchBeginCallback(function(sprite) sprite:removeFromParentAndCleanup(true) end)
    s:setCallback(function() end, function() releases = releases + 1 end)
    scene():addChild(s)
    t.touch("began", 1, 300, 300)
    t.step(40)
    t.touch("ended", 1, 300, 300)
    t.eq(releases, 0, "no release")
    local alive = pcall(s.getMyTag, s)
    t.eq(alive, false, "the sprite is freed (nothing keeps a long-press check of it)")
end)

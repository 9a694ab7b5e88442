-- The analog joystick and the button with their skins, driven by testkit touches and frames.
-- Fixtures: tools/art/make_actor_fixtures.py (the pad's images serve as skins).
local t = require "testkit"

local data = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") .. "/data/actors"

local function scene() return CCDirector:sharedDirector():getRunningScene() end
local function near(a, b) return math.abs(a - b) < 0.01 end

-- A joystick centred on (300, 200), 128 points wide, recording its handler calls.
local function joystick()
    local calls = {}
    local j = SneakyJoystick()
    j:initWithRect(CCRectMake(300, 200, 128, 128))
    j:setMoveHandler(function(phase) calls[#calls + 1] = phase end)
    scene():addChild(j)
    return j, calls
end

local function touchAt(degrees, distance)
    local r = math.rad(degrees)
    return 300 + distance * math.cos(r), 200 + distance * math.sin(r)
end

t.test("128 points wide: radius 64, a touch at 64 is not claimed, at 63.9 it is", function()
    local j, calls = joystick()
    t.eq(j:getJoystickRadius(), 64)
    t.touch("began", 1, 364, 200)
    t.touch("ended", 1, 364, 200)
    t.eq(#calls, 0, "not claimed")
    t.touch("began", 2, 363.9, 200)
    t.eq(calls[1], 1, "claimed: the handler hears 1")
    local v = j:getVelocity()
    t.ok(near(v.x, 63.9 / 64) and near(v.y, 0), "velocity is the offset over the radius")
    t.eq(j:getDirection(), 4)
    t.touch("moved", 2, 300, 400)  -- beyond the rim: clamped
    local up = j:getVelocity()
    t.ok(near(up.x, 0) and near(up.y, 1), "on the rim")
    t.ok(near(v.x, 63.9 / 64), "the first velocity was a copy")
    t.eq(j:getDirection(), 1)
    t.touch("ended", 2, 300, 400)
    t.eq(calls[2], 2, "the end")
    t.eq(j:getDirection(), 0)
    t.ok(near(j:getVelocity().y, 0), "centred again")
end)

t.test("D-pad mode snaps 20 degrees to 0 and 23 degrees to 45 on the rim", function()
    local j = joystick()
    j:setIsDPad(true)
    t.touch("began", 1, touchAt(20, 40))
    local v = j:getVelocity()
    t.ok(near(v.x, 1) and near(v.y, 0), "20 degrees: " .. v.x .. "," .. v.y)
    t.touch("moved", 1, touchAt(23, 40))
    v = j:getVelocity()
    t.ok(near(v.x, 0.7071) and near(v.y, 0.7071), "23 degrees: " .. v.x .. "," .. v.y)
    local before = j:getDirection()
    t.touch("moved", 1, touchAt(40, 8))  -- inside the D-pad's dead radius of 10
    v = j:getVelocity()
    t.ok(v.x == 0 and v.y == 0, "dead: no velocity")
    t.eq(j:getDirection(), before, "the direction keeps its last value")
    t.touch("ended", 1, touchAt(40, 8))
end)

t.test("with autoCenter off the stick stays where the finger was lifted", function()
    local j, calls = joystick()
    j:setAutoCenter(false)
    t.touch("began", 1, 310, 200)
    t.touch("moved", 1, 280, 180)
    t.touch("ended", 1, 280, 180)
    local v = j:getVelocity()
    t.ok(near(v.x, -20 / 64) and near(v.y, -20 / 64), "left where lifted")
    t.eq(j:getDirection(), 0, "but no direction")
    t.eq(calls[#calls], 2)
end)

t.test("the direction table from a velocity", function()
    local j = joystick()
    local cases = {
        { 1, 0.4, 4 }, { 1, 0.6, 7 }, { -0.3, -1, 2 }, { -0.6, -1, 6 }, { -1, 0.2, 3 }, { -1, 0.7, 5 },
        { 0.2, 1, 1 }, { 0.7, -1, 8 }, { 1, 1, 0 }, { 0, 0, 0 },
    }
    for _, c in ipairs(cases) do
        t.eq(j:getDirection(ccp(c[1], c[2])), c[3], c[1] .. "," .. c[2])
    end
end)

t.test("the joystick skin takes its radii from its images and moves its thumb", function()
    local skin = SneakyJoystickSkinnedBase:create()
    local bg = CCSprite:create(data .. "/Login/joystick_bg.png")
    local thumb = CCSprite:create(data .. "/Login/joystick_rocker.png")
    skin:setBackgroundSprite(bg)
    skin:setThumbSprite(thumb)
    local j = SneakyJoystick()
    j:initWithRect(CCRectMake(0, 0, 40, 40))
    skin:setJoystick(j)
    t.eq(j:getJoystickRadius(), 64, "half the background's width")
    t.eq(skin:getContentSize().width, 128)
    t.eq(skin:getThumbSprite(), thumb)
    skin:setPosition(ccp(500, 300))
    scene():addChild(skin)
    t.step(1)  -- a selector scheduled before the layer entered runs from the next frame
    t.touch("began", 1, 530, 310)
    t.step(1)
    t.ok(near(thumb:getPositionX(), 30) and near(thumb:getPositionY(), 10),
        "the thumb follows the stick: " .. thumb:getPositionX() .. "," .. thumb:getPositionY())
    t.touch("ended", 1, 530, 310)
    t.step(1)
    t.ok(near(thumb:getPositionX(), 0), "and comes back")
    local other = CCSprite:create(data .. "/Login/joystick_rocker.png")
    skin:setThumbSprite(other)
    t.eq(skin:getChildrenCount(), 3, "a replaced image leaves the skin")
    t.eq(other:getParent(), skin)
end)

t.test("the button skin shows press, activated and default by the button's state", function()
    local skin = SneakyButtonSkinnedBase:create()
    local default = CCSprite:create(data .. "/Login/joystick_bg.png")
    local press = CCSprite:create(data .. "/Login/joystick_rocker.png")
    local activated = CCSprite:create(data .. "/Login/joystick_rocker.png")
    skin:setDefaultSprite(default)
    skin:setPressSprite(press)
    skin:setActivatedSprite(activated)
    skin:setPosition(ccp(700, 200))
    scene():addChild(skin)
    t.step(2)  -- a selector scheduled before the layer entered runs from the next frame
    t.ok(default:isVisible() and not press:isVisible() and not activated:isVisible(),
        "at rest: " .. tostring(default:isVisible()) .. tostring(press:isVisible()) .. tostring(activated:isVisible()))
    t.touch("began", 1, 765, 200)
    t.step(1)
    t.ok(default:isVisible() and not press:isVisible(), "65 points away is outside the radius of 64")
    t.touch("ended", 1, 765, 200)
    t.touch("began", 2, 750, 220)
    t.step(1)
    t.ok(press:isVisible() and not default:isVisible(), "pressed")
    t.touch("ended", 2, 750, 220)
    t.step(1)
    t.ok(not press:isVisible() and activated:isVisible(), "released: the tap's value shows")
    t.step(8)
    t.ok(default:isVisible() and not activated:isVisible(), "the value clears after a moment")
end)

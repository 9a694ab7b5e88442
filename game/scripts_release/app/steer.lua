-- Steering the hero of the map scene with the on-screen controls: the engine's direction pad
-- (StickLayer: eight ways, its pad at 150, 150) and an analog joystick (SneakyJoystick in its
-- skin, bottom right: the hero's speed follows how far the stick is pushed). While either is
-- held the hero walks that way, one step a frame; water, stones and the map's edge stop him
-- where he stands.
--
--   local controls = steer.create(canGo)   -- canGo(x, y): may the hero stand there?
--   layer:addChild(controls.pad); layer:addChild(controls.stick)
--   steer.update(controls, hero, dt)       -- every frame; true while the hero is steered
local hero = require "app.hero"

local M = {}
M.name = "app.steer"

M.PAD_X, M.PAD_Y = 150, 150          -- where StickLayer puts its pad
M.PAD_RADIUS = 64
M.STICK_X, M.STICK_Y = 870, 150      -- the joystick's centre; its radius is its ring's

local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

-- The direction the controls point at now: x, y of length at most 1, or nil.
function M.direction(controls)
    if controls.padDirection then return controls.padDirection[1], controls.padDirection[2] end
    if controls.stickHeld then
        local v = controls.joystick:getVelocity()
        if v.x ~= 0 or v.y ~= 0 then return v.x, v.y end
    end
    return nil
end

function M.create(canGo)
    local controls = { canGo = canGo }
    -- No figure of the engine's own for the layer to drive: its events steer our hero.
    controls.pad = StickLayer:create(nil, function(event, x, y)
        if event == "stickLayerMoveEvent" or event == "stickLayerHoldEvent" then
            if x ~= 0 or y ~= 0 then
                local n = math.sqrt(x * x + y * y)
                controls.padDirection = { x / n, y / n }
            end
        elseif event == "stickLayerEndEvent" then
            controls.padDirection = nil
        end
    end)

    local skin = SneakyJoystickSkinnedBase:create()
    skin:setPosition(ccp(M.STICK_X, M.STICK_Y))
    skin:setBackgroundSprite(CCSprite:create("Login/joystick_bg.png"))
    skin:setThumbSprite(CCSprite:create("Login/joystick_rocker.png"))
    local joystick = SneakyJoystick()
    joystick:initWithRect(CCRectMake(0, 0, 128, 128))
    joystick:setMoveHandler(function(phase) controls.stickHeld = phase == 1 end)
    skin:setJoystick(joystick)
    controls.stick, controls.joystick = skin, joystick
    return controls
end

-- Walks the hero one frame's way along the controls; false when they are let go.
function M.update(controls, walker, dt)
    local dx, dy = M.direction(controls)
    if not dx or not walker then
        if controls.steering and walker then
            controls.steering = false
            log("%s: the hero stops at %d,%d", M.name, walker:getPositionX(), walker:getPositionY())
        end
        return false
    end
    if not controls.steering then
        controls.steering = true
        walker:stopActionByTag(hero.WALK_TAG)
        log("%s: the hero is steered", M.name)
    end
    if math.abs(dx) > 0.01 then hero.face(walker, dx < 0) end
    local x = walker:getPositionX() + dx * hero.SPEED * dt
    local y = walker:getPositionY() + dy * hero.SPEED * dt
    if controls.canGo(x, y) then
        walker:setPosition(ccp(x, y))
    end
    return true
end

return M

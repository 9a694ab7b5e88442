-- The lantern-bearer who walks the moor behind the title: a sprite from the "hero_walk" sheet
-- (six frames of 32 x 48 pixels, facing right, drawn by tools/art/make_title_art.py) that plays
-- its walk cycle and paces between two points, turning at each end.
local M = {}

-- Events go to the engine log.
local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

M.name = "app.hero"

M.SCALE = 3            -- whole pixels, so the pixel art stays crisp
M.FRAMES = 6
M.FRAME_DELAY = 0.11   -- seconds per walk frame
M.SPEED = 80           -- design points per second

-- Tags of the parts inside the hero node.
M.SPRITE_TAG = 1
M.GLOW_TAG = 2

-- Where the lantern hangs in the frame (pixels from the frame's bottom-left corner), facing right.
local LANTERN_X, LANTERN_Y = 24, 17

-- The sprite frames of the walk cycle, as an array for CCAnimation.
local function walkFrames()
    local cache = CCSpriteFrameCache:sharedSpriteFrameCache()
    cache:addSpriteFramesWithFile("hero_walk.plist")
    local frames = CCArray:create()
    for i = 0, M.FRAMES - 1 do
        local frame = cache:spriteFrameByName(string.format("hero_walk_%d.png", i))
        if frame then frames:addObject(frame) end
    end
    return frames
end

-- Turns the figure; the lantern's glow moves to the hand it is carried in.
local function face(hero, left)
    local sprite = tolua.cast(hero:getChildByTag(M.SPRITE_TAG), "CCSprite")
    sprite:setFlipX(left)
    local x = (left and (32 - LANTERN_X) or LANTERN_X) - 16
    hero:getChildByTag(M.GLOW_TAG):setPosition(ccp(x * M.SCALE, LANTERN_Y * M.SCALE))
end

-- Builds the hero: a node at its feet (move it with setPosition / actions), holding a shadow,
-- the sprite (anchored at its bottom centre) and the lantern's glow. Returns nil when the
-- sheet is missing.
function M.create()
    local frames = walkFrames()
    if frames:count() == 0 then
        log("%s: the hero_walk sheet is missing", M.name)
        return nil
    end
    local hero = CCNode:create()

    local shadow = CCSprite:createWithSpriteFrameName("glow.png")
    shadow:setColor(ccc3(0, 0, 0))
    shadow:setOpacity(150)
    shadow:setScaleX(1.3)
    shadow:setScaleY(0.28)
    shadow:setPosition(ccp(0, 4))
    hero:addChild(shadow)

    local sprite = CCSprite:createWithSpriteFrame(tolua.cast(frames:objectAtIndex(0), "CCSpriteFrame"))
    sprite:getTexture():setAliasTexParameters()
    sprite:setAnchorPoint(ccp(0.5, 0))
    sprite:setScale(M.SCALE)
    hero:addChild(sprite, 1, M.SPRITE_TAG)

    local glow = CCSprite:createWithSpriteFrameName("glow.png")
    glow:setColor(ccc3(255, 206, 110))
    glow:setOpacity(170)
    glow:setScale(1.8)
    hero:addChild(glow, 2, M.GLOW_TAG)
    local flicker = CCSequence:createWithTwoActions(CCFadeTo:create(0.35, 120), CCFadeTo:create(0.45, 180))
    glow:runAction(CCRepeatForever:create(flicker))

    local animation = CCAnimation:createWithSpriteFrames(frames, M.FRAME_DELAY)
    sprite:runAction(CCRepeatForever:create(CCAnimate:create(animation)))
    face(hero, false)
    return hero
end

-- Sets the hero pacing between x = fromX and x = toX on the line y, starting at fromX
-- heading right. The walk takes (toX - fromX) / SPEED seconds each way.
M.face = face

-- Walks the hero in a straight line to (x, y) at his speed, facing the way he goes; a walk
-- given before the last one ended replaces it. onArrive() runs when he is there.
M.WALK_TAG = 77
function M.walkTo(hero, x, y, onArrive)
    hero:stopActionByTag(M.WALK_TAG)
    local from = ccp(hero:getPositionX(), hero:getPositionY())
    local distance = math.sqrt((x - from.x) ^ 2 + (y - from.y) ^ 2)
    if math.abs(x - from.x) > 1 then face(hero, x < from.x) end
    local steps = CCArray:create()
    steps:addObject(CCMoveTo:create(distance / M.SPEED, ccp(x, y)))
    steps:addObject(CCCallFunc:create(function() if onArrive then onArrive() end end))
    local walk = CCSequence:create(steps)
    walk:setTag(M.WALK_TAG)
    hero:runAction(walk)
    return distance / M.SPEED
end

function M.pace(hero, fromX, toX, y)
    hero:setPosition(ccp(fromX, y))
    local duration = (toX - fromX) / M.SPEED
    local steps = CCArray:create()
    steps:addObject(CCMoveTo:create(duration, ccp(toX, y)))
    steps:addObject(CCCallFunc:create(function() face(hero, true) end))
    steps:addObject(CCMoveTo:create(duration, ccp(fromX, y)))
    steps:addObject(CCCallFunc:create(function() face(hero, false) end))
    hero:runAction(CCRepeatForever:create(CCSequence:create(steps)))
    return duration
end

-- The hero's sprite (for looking at its frame and facing).
function M.sprite(hero)
    return tolua.cast(hero:getChildByTag(M.SPRITE_TAG), "CCSprite")
end

return M

-- The moor at dusk behind the title: a sky of colour bands, stars, the moon, two rows of hills,
-- a ruined tower on the skyline, a bent tree, standing stones and drifting mist.
-- Everything is engine nodes: CCLayerColor bands, CCDrawNode discs and sprites from the
-- "moor_props" sheet (tools/art/make_title_art.py draws it).
local M = {}

M.name = "app.backdrop"

-- Where the ground ends and the sky begins (design points); the hero walks on this line.
M.GROUND_TOP = 104

-- Sky colours from the horizon up: each pair is a height and the colour reached there.
local SKY = {
    { 0,   { 178, 98, 92 } },    -- glow of the set sun
    { 110, { 96, 58, 98 } },
    { 260, { 42, 34, 82 } },
    { 500, { 10, 12, 32 } },     -- night above this
}
local BAND = 8

M.SKY_TOP_COLOR = { 10, 12, 32 }
M.GROUND_COLOR = { 18, 20, 30 }

-- The lantern road across the foreground (bottom and height, design points).
M.ROAD_Y, M.ROAD_H = 58, 34
M.ROAD_COLOR = { 34, 30, 44 }

local function mix(a, b, t)
    return math.floor(a + (b - a) * t + 0.5)
end

-- The sky colour at a height above the horizon.
local function skyAt(h)
    for i = 2, #SKY do
        local lo, hi = SKY[i - 1], SKY[i]
        if h <= hi[1] then
            local t = (h - lo[1]) / (hi[1] - lo[1])
            return mix(lo[2][1], hi[2][1], t), mix(lo[2][2], hi[2][2], t), mix(lo[2][3], hi[2][3], t)
        end
    end
    local top = SKY[#SKY][2]
    return top[1], top[2], top[3]
end

-- A small deterministic generator, so the stars stand still between runs and math.random
-- stays the game's own.
local function lcg(seed)
    local state = seed
    return function()
        state = (state * 1103515245 + 12345) % 2147483648
        return state / 2147483648
    end
end

local function addSky(layer, size)
    local horizon = M.GROUND_TOP
    local y = horizon
    while y < size.height do
        local h = math.min(BAND, size.height - y)
        local r, g, b = skyAt(y - horizon + h / 2)
        local band = CCLayerColor:create(ccc4(r, g, b, 255), size.width, h)
        band:setPosition(ccp(0, y))
        layer:addChild(band)
        y = y + h
    end
end

local function addStars(layer, size)
    local stars = CCDrawNode:create()
    local rand = lcg(1905)
    for _ = 1, 110 do
        local x = rand() * size.width
        local y = 300 + rand() * (size.height - 300)
        local radius = 0.7 + rand() * 1.3
        local alpha = 0.35 + rand() * 0.6
        stars:drawDot(ccp(x, y), radius, ccc4f(1, 0.96, 0.86, alpha))
    end
    layer:addChild(stars)

    -- A few bright ones twinkle.
    local twinkle = lcg(77)
    for i = 1, 6 do
        local star = CCSprite:createWithSpriteFrameName("glow.png")
        star:setPosition(ccp(60 + twinkle() * (size.width - 120), 380 + twinkle() * 240))
        star:setScale(0.16 + twinkle() * 0.1)
        star:setColor(ccc3(255, 246, 220))
        local fade = CCSequence:createWithTwoActions(CCFadeTo:create(0.9 + i * 0.25, 70),
            CCFadeTo:create(0.9 + i * 0.25, 255))
        star:runAction(CCRepeatForever:create(fade))
        layer:addChild(star)
    end
end

local function addMoon(layer)
    local halo = CCSprite:createWithSpriteFrameName("glow.png")
    halo:setPosition(ccp(792, 548))
    halo:setScale(3.2)
    halo:setColor(ccc3(255, 226, 180))
    halo:setOpacity(110)
    layer:addChild(halo)

    local moon = CCDrawNode:create()
    moon:drawDot(ccp(792, 548), 30, ccc4f(0.96, 0.93, 0.82, 1))
    moon:drawDot(ccp(780, 556), 6, ccc4f(0.88, 0.84, 0.74, 1))
    moon:drawDot(ccp(804, 538), 4, ccc4f(0.88, 0.84, 0.74, 1))
    moon:drawDot(ccp(796, 560), 3, ccc4f(0.90, 0.86, 0.76, 1))
    layer:addChild(moon)
end

-- A row of hills: overlapping discs whose tops make the skyline.
local function addHills(layer, size, seed, base, rise, radius, color)
    local hills = CCDrawNode:create()
    local rand = lcg(seed)
    local x = -radius / 2
    while x < size.width + radius do
        local r = radius * (0.7 + rand() * 0.6)
        hills:drawDot(ccp(x, base + rise * rand() - r), r, color)
        x = x + r * 0.9
    end
    layer:addChild(hills)
    return hills
end

local function addProp(layer, frame, x, y, scale, flip)
    local sprite = CCSprite:createWithSpriteFrameName(frame)
    sprite:setAnchorPoint(ccp(0.5, 0))
    sprite:setPosition(ccp(x, y))
    sprite:setScale(scale)
    if flip then sprite:setFlipX(true) end
    layer:addChild(sprite)
    return sprite
end

-- Wide soft bands of mist that drift slowly to and fro over the far hills.
local function addMist(layer)
    local rand = lcg(42)
    for i = 1, 4 do
        local mist = CCSprite:createWithSpriteFrameName("glow.png")
        local x = 120 + (i - 1) * 240
        mist:setPosition(ccp(x, 150 + rand() * 40))
        mist:setScaleX(7)
        mist:setScaleY(1.1)
        mist:setColor(ccc3(196, 170, 210))
        mist:setOpacity(60)
        local drift = 30 + rand() * 30
        local time = 6 + rand() * 4
        local there = CCEaseSineInOut:create(CCMoveBy:create(time, ccp(drift, 0)))
        local back = CCEaseSineInOut:create(CCMoveBy:create(time, ccp(-drift, 0)))
        mist:runAction(CCRepeatForever:create(CCSequence:createWithTwoActions(there, back)))
        layer:addChild(mist)
    end
end

-- The road the hero walks: a lighter band with tufts of heather along its edges.
local function addRoad(layer, size)
    local c = M.ROAD_COLOR
    local road = CCLayerColor:create(ccc4(c[1], c[2], c[3], 255), size.width, M.ROAD_H)
    road:setPosition(ccp(0, M.ROAD_Y))
    layer:addChild(road)
    local tufts = CCDrawNode:create()
    local rand = lcg(314)
    for _ = 1, 46 do
        local x = rand() * size.width
        local above = rand() < 0.5
        local y = above and (M.ROAD_Y + M.ROAD_H + rand() * 4) or (M.ROAD_Y - 4 - rand() * 12)
        local heather = rand() < 0.3
        local color = heather and ccc4f(0.42, 0.26, 0.44, 1) or ccc4f(0.21, 0.26, 0.27, 1)
        local h = 7 + rand() * 7
        -- three blades fanning out from one root
        for blade = -1, 1 do
            tufts:drawSegment(ccp(x, y), ccp(x + blade * (2 + rand() * 2), y + h - math.abs(blade) * 2), 1, color)
        end
    end
    layer:addChild(tufts)
end

-- Builds the backdrop as one layer covering the design area.
function M.create(size)
    CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("moor_props.plist")
    local c = M.SKY_TOP_COLOR
    local layer = CCLayerColor:create(ccc4(c[1], c[2], c[3], 255))
    addSky(layer, size)
    addStars(layer, size)
    addMoon(layer)
    addHills(layer, size, 11, M.GROUND_TOP + 96, 40, 190, ccc4f(0.22, 0.18, 0.34, 1))
    addProp(layer, "tower.png", 150, M.GROUND_TOP + 58, 1.7)
    addMist(layer)
    addHills(layer, size, 23, M.GROUND_TOP + 36, 30, 150, ccc4f(0.13, 0.12, 0.21, 1))
    local g = M.GROUND_COLOR
    layer:addChild(CCLayerColor:create(ccc4(g[1], g[2], g[3], 255), size.width, M.GROUND_TOP))
    addRoad(layer, size)
    addProp(layer, "stone.png", 640, M.GROUND_TOP - 6, 2.2)
    addProp(layer, "stone.png", 686, M.GROUND_TOP - 8, 1.6, true)
    addProp(layer, "tree.png", 872, M.GROUND_TOP - 10, 2.6)
    return layer
end

return M

-- The bundled game's start in the test client: main.lua requires its module and runs the
-- title scene.
local t = require "testkit"

t.test("main.lua builds and runs the title scene", function()
    local title = require "app.title"
    t.eq(title.name, "app.title", "module found through the search paths")
    -- The entry script is found at the bundle's resource root, as the launch finds it.
    dofile(CCFileUtils:sharedFileUtils():fullPathForFilename("main.lua"))
    t.step(1)
    local scene = CCDirector:sharedDirector():getRunningScene()
    t.ok(scene ~= nil, "a running scene")
    t.eq(scene:getChildrenCount(), 1, "the title layer")
    local layer = scene:getChildByTag(title.LAYER_TAG)
    t.ok(layer ~= nil, "the title layer by its tag")
    for _, part in ipairs({ "BACKDROP_TAG", "TITLE_TAG", "SUBTITLE_TAG", "HERO_TAG", "MENU_TAG", "STATUS_TAG" }) do
        t.ok(layer:getChildByTag(title[part]) ~= nil, "part " .. part)
    end
    local name = tolua.cast(layer:getChildByTag(title.TITLE_TAG), "CCLabelTTF")
    t.eq(name:getString(), "Brightmoor", "the name's text")
    t.eq(name:getPositionX(), 480, "name centred in 960")
    t.step(45)
    t.ok(name:getScale() > 1.01, "the name breathes: scale " .. name:getScale() .. " after 0.75 s")
end)

t.test("the title scene is drawn: sky, ground and road", function()
    local backdrop = require "app.backdrop"
    dofile(CCFileUtils:sharedFileUtils():fullPathForFilename("main.lua"))
    t.step(2)
    local g = backdrop.GROUND_COLOR
    t.eq({ t.pixel(760, 30) }, { g[1], g[2], g[3], 255 }, "ground below the road")
    local r = backdrop.ROAD_COLOR
    t.eq({ t.pixel(760, backdrop.ROAD_Y + backdrop.ROAD_H / 2) }, { r[1], r[2], r[3], 255 }, "the road")
    local top = { t.pixel(4, 637) }
    local s = backdrop.SKY_TOP_COLOR
    for i = 1, 3 do
        t.ok(math.abs(top[i] - s[i]) <= 3, "night sky at the top: " .. table.concat(top, ","))
    end
    local low = { t.pixel(30, 260) }
    t.ok(low[1] > top[1] + 40 and low[1] > low[2], "warmer sky towards the horizon: " .. table.concat(low, ","))
end)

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
    t.eq(scene:getChildrenCount(), 1, "the backdrop")
    local backdrop = tolua.cast(scene:getChildren():objectAtIndex(0), "CCLayerColor")
    local banner = backdrop:getChildByTag(title.BANNER_TAG)
    t.ok(banner ~= nil, "the banner")
    t.eq(banner:getPositionX(), 240, "banner x (centred in 960)")
    t.eq(banner:getPositionY(), 272, "banner y (centred in 640)")
    local name = tolua.cast(backdrop:getChildByTag(title.TITLE_TAG), "CCLabelTTF")
    t.ok(name ~= nil, "the game's name")
    t.eq(name:getString(), "Brightmoor", "the name's text")
    t.step(45)
    t.ok(name:getScale() > 1.01, "the name breathes: scale " .. name:getScale() .. " after 0.75 s")
end)

t.test("the title scene is drawn: backdrop and banner", function()
    dofile(CCFileUtils:sharedFileUtils():fullPathForFilename("main.lua"))
    t.step(2)
    t.eq({t.pixel(480, 320)}, {212, 160, 23, 255}, "banner colour at the centre")
    t.eq({t.pixel(40, 40)}, {24, 32, 56, 255}, "backdrop colour near the corner")
    t.eq({t.pixel(240 - 2, 320)}, {24, 32, 56, 255}, "just left of the banner")
end)

-- The title scene of the demo game: a dark backdrop, a gold banner and the game's name
-- breathing slowly above it.
-- Loaded with require "app.title" (from the bundle's scripts_release, or its encrypted copy).
local M = {}

M.name = "app.title"
M.greeting = "Welcome to Brightmoor"

print(string.format("%s: module loaded", M.name))

-- Builds the first scene and returns it; the caller runs it.
function M.createScene()
    local scene = CCScene:create()
    local backdrop = CCLayerColor:create(ccc4(24, 32, 56, 255))
    scene:addChild(backdrop)

    local size = CCDirector:sharedDirector():getVisibleSize()
    local banner = CCLayerColor:create(ccc4(212, 160, 23, 255), 480, 96)
    banner:setPosition(ccp(size.width / 2 - 240, size.height / 2 - 48))
    banner:setTag(M.BANNER_TAG)
    backdrop:addChild(banner)
    local title = CCLabelTTF:create("Brightmoor", "DejaVu Sans", 56)
    title:setPosition(ccp(size.width / 2, size.height / 2 + 128))
    title:setTag(M.TITLE_TAG)
    backdrop:addChild(title)
    local breathe = CCSequence:createWithTwoActions(
        CCEaseSineInOut:create(CCScaleTo:create(1.5, 1.06)),
        CCEaseSineInOut:create(CCScaleTo:create(1.5, 1.0)))
    title:runAction(CCRepeatForever:create(breathe))

    print(string.format("%s: scene built (%dx%d visible, banner at %d,%d)", M.name,
        size.width, size.height, size.width / 2 - 240, size.height / 2 - 48))
    return scene
end

M.BANNER_TAG = 7
M.TITLE_TAG = 8

return M

-- Scene transitions and progress timers as a game's scripts use them, probed in the frames the
-- client draws.
local t = require "testkit"

local director = CCDirector:sharedDirector()

local scenes = require "support.scenes"
local filled = scenes.filled
local colourAt = scenes.colourAt

t.test("a fade goes through black to the new scene, which then runs", function()
    director:replaceScene(filled(255, 0, 0))
    t.step(1)
    local size = director:getWinSize()
    local cx, cy = size.width / 2, size.height / 2
    local nextScene = filled(0, 0, 255)
    local fade = CCTransitionFade:create(1, nextScene)
    t.ok(fade ~= nil, "created")
    director:replaceScene(fade)
    t.step(2)
    t.eq(colourAt(cx, cy), "red", "the old scene at the start")
    t.step(28)
    t.eq(colourAt(cx, cy), "black", "black half way")
    t.step(28)
    t.eq(colourAt(cx, cy), "blue", "the new scene near the end")
    t.waitUntil(function() return director:getRunningScene() == nextScene end, 10,
        "the new scene running")
    t.ok(nextScene:isRunning(), "on stage")
end)

t.test("a slide pushes the old scene out to the right", function()
    director:replaceScene(filled(255, 0, 0))
    t.step(1)
    local size = director:getWinSize()
    local nextScene = filled(0, 0, 255)
    director:replaceScene(CCTransitionSlideInL:create(1, nextScene))
    t.step(31)
    -- Eased out: the scenes are beyond half way at half the time.
    t.eq(colourAt(size.width * 0.3, size.height / 2), "blue", "the new scene on the left")
    t.eq(colourAt(size.width * 0.9, size.height / 2), "red", "the old one on the right")
    t.waitUntil(function() return director:getRunningScene() == nextScene end, 40,
        "the new scene running")
    t.eq(nextScene:getPositionX(), 0, "in place")
end)

t.test("a transition to the running scene or to no scene is refused", function()
    local running = director:getRunningScene()
    t.eq(CCTransitionFade:create(1, running), nil, "the running scene")
    t.eq(CCTransitionMoveInR:create(1, nil), nil, "no scene")
end)

t.test("a radial progress timer shows the share of its sprite the percentage says", function()
    local size = director:getWinSize()
    local cx, cy = size.width / 2, size.height / 2
    local rt = CCRenderTexture:create(100, 100)
    rt:beginWithClear(1, 0, 0, 1)
    rt:endToLua()
    local timer = CCProgressTimer:create(CCSprite:createWithTexture(rt:getSprite():getTexture()))
    t.eq(timer:getType(), kCCProgressTimerTypeRadial, "radial by default")
    timer:setPosition(ccp(cx, cy))
    director:getRunningScene():addChild(timer)
    timer:runAction(CCProgressTo:create(1, 25))
    t.step(61)
    t.eq(timer:getPercentage(), 25, "the action's end value")
    t.eq(colourAt(cx + 25, cy + 25), "red", "top right quarter shown")
    t.eq(colourAt(cx - 25, cy + 25), "black", "top left quarter not")
    timer:setType(kCCProgressTimerTypeBar)
    timer:setMidpoint(ccp(0, 0))
    timer:setBarChangeRate(ccp(0, 1))
    timer:setPercentage(50)
    t.step(1)
    t.eq(colourAt(cx + 25, cy - 25), "red", "bottom half of a bar growing upwards")
    t.eq(colourAt(cx + 25, cy + 25), "black", "top half not yet")
end)

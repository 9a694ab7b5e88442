-- The bundled game's title scene as a player sees it: the name drawn at the top, the
-- lantern-bearer walking the road with his walk cycle, the menu's panels and click sound, and
-- the status line against a running dev server, a missing one and one that goes away.
local t = require "testkit"

local config = require "app.config"
local title = require "app.title"
local hero = require "app.hero"

-- Runs the game's entry script, as the launch does, and lets the scene come up.
local function startGame(port)
    config.gamePort = port or config.gamePort
    dofile(CCFileUtils:sharedFileUtils():fullPathForFilename("main.lua"))
    t.step(2)
    local scene = CCDirector:sharedDirector():getRunningScene()
    return scene:getChildByTag(title.LAYER_TAG)
end

-- Steps frames until the link leaves the given states; fails the test when it stays.
local function waitWhile(states)
    t.waitUntil(function() return not states[title.link.state] end, 600,
        "the link leaving its state (" .. tostring(title.link.state) .. ")")
end

-- A port nothing listens on: that of a dev server that was stopped.
local function deadPort()
    local _, port = t.devserver()
    t.stopDevserver(port)
    return port
end

local checks = require "support.checks"
local near, hasLine = checks.near, checks.hasLine

-- The pixel of the hero's sheet frame at (px, py) (from the frame's top left) in world points.
local function heroPixel(walker, px, py)
    local sprite = hero.sprite(walker)
    if sprite:isFlipX() then px = 31 - px end
    return walker:getPositionX() + (px + 0.5 - 16) * hero.SCALE,
        walker:getPositionY() + (48 - py - 0.5) * hero.SCALE
end

local CLOAK = { 46, 92, 104 }

t.test("the game's name is drawn in gold across the top centre", function()
    local layer = startGame(deadPort())
    local name = tolua.cast(layer:getChildByTag(title.TITLE_TAG), "CCLabelTTF")
    t.eq(name:getString(), "Brightmoor", "title text")
    t.eq(name:getPositionX(), 480, "centred")
    local box = name:boundingBox()
    local gold, goldLeft, goldRight = 0, 960, 0
    for x = 0, 959, 2 do
        local c = { t.pixel(x, title.TITLE_Y) }
        if near(c, title.TITLE_FILL, 24) then
            gold = gold + 1
            goldLeft, goldRight = math.min(goldLeft, x), math.max(goldRight, x)
        end
    end
    t.ok(gold > 40, "gold letter pixels on the title's middle line: " .. gold)
    t.ok(goldLeft >= box:getMinX() and goldRight <= box:getMaxX(),
        string.format("gold only inside the title (%d..%d within %d..%d)", goldLeft, goldRight,
            box:getMinX(), box:getMaxX()))
    t.ok(goldLeft < 300 and goldRight > 660, "the name spans the centre: " .. goldLeft .. ".." .. goldRight)
    local subtitle = tolua.cast(layer:getChildByTag(title.SUBTITLE_TAG), "CCLabelTTF")
    t.ok(subtitle:getPositionY() < title.TITLE_Y - 40, "subtitle below the name")
end)

t.test("the hero walks the road with his walk cycle and turns at the end", function()
    local layer = startGame(deadPort())
    local walker = layer:getChildByTag(title.HERO_TAG)
    t.ok(walker ~= nil, "the hero is in the scene")
    walker:getChildByTag(hero.GLOW_TAG):setVisible(false)  -- the lantern light tints the cloak
    local sprite = hero.sprite(walker)
    local cache = CCSpriteFrameCache:sharedSpriteFrameCache()
    local seen, distinct = {}, 0
    local startX = walker:getPositionX()
    for _ = 1, 60 do
        for i = 0, hero.FRAMES - 1 do
            if not seen[i] and sprite:isFrameDisplayed(cache:spriteFrameByName("hero_walk_" .. i .. ".png")) then
                seen[i] = true
                distinct = distinct + 1
            end
        end
        t.step(1)
    end
    t.eq(distinct, hero.FRAMES, "every walk frame shown within a second")
    local x = walker:getPositionX()
    t.ok(math.abs(x - startX - hero.SPEED) < 2,
        string.format("walked %.1f points in 60 frames (speed %d)", x - startX, hero.SPEED))
    t.eq(walker:getPositionY(), title.HERO_Y, "on the road")
    t.eq(sprite:isFlipX(), false, "facing right on the way out")
    t.step(1)
    t.eq({ t.pixel(heroPixel(walker, 14, 30)) }, { CLOAK[1], CLOAK[2], CLOAK[3], 255 }, "the cloak on the hero's back")
    t.eq({ t.pixel(heroPixel(walker, 17, 30)) }, { CLOAK[1], CLOAK[2], CLOAK[3], 255 }, "and in front")
    local ahead = { t.pixel(walker:getPositionX() + 80, walker:getPositionY() + 60) }
    t.ok(not near(ahead, CLOAK, 4), "no cloak ahead of the hero")

    -- Out to the far end and a little back.
    local out = (title.HERO_TO_X - title.HERO_FROM_X) / hero.SPEED
    t.step(math.ceil((out - 61 / 60) * 60) + 30)
    t.eq(sprite:isFlipX(), true, "turned round at the end")
    t.ok(walker:getPositionX() < title.HERO_TO_X - 10, "walking back: x " .. walker:getPositionX())
    t.eq({ t.pixel(heroPixel(walker, 14, 30)) }, { CLOAK[1], CLOAK[2], CLOAK[3], 255 }, "the cloak, mirrored")
end)

t.test("the menu's buttons toggle their panels with the click sound", function()
    local layer = startGame(deadPort())
    local menu = layer:getChildByTag(title.MENU_TAG)
    local items = menu:getChildren()
    t.eq(items:count(), 3, "three buttons")
    local function tapItem(i)
        local item = tolua.cast(items:objectAtIndex(i), "CCNode")
        local p = menu:convertToWorldSpace(item:getPosition())
        t.tap(p.x, p.y)
        t.step(2)
    end
    local journey = layer:getChildByTag(title.JOURNEY_PANEL_TAG)
    local credits = layer:getChildByTag(title.CREDITS_PANEL_TAG)
    local border = { title.PANEL_X + 1, title.PANEL_Y + title.PANEL_H / 2 }
    t.ok(not near({ t.pixel(border[1], border[2]) }, { 212, 168, 84 }, 2), "no panel before the tap")
    local before = #t.sounds()

    tapItem(0)
    t.eq(journey:isVisible(), true, "Enter the moor shows the journey panel")
    t.eq({ t.pixel(border[1], border[2]) }, { 212, 168, 84, 255 }, "the panel's gold frame is drawn")
    local sounds = t.sounds()
    t.eq(#sounds, before + 1, "one click")
    t.eq(sounds[#sounds], "Sound/UI001.mp3", "the menu's click sound")
    t.ok(hasLine("app.title: journey panel shown"), "logged")

    tapItem(2)
    t.eq(credits:isVisible(), true, "Credits shows its panel")
    t.eq(journey:isVisible(), false, "and hides the other")
    tapItem(2)
    t.eq(credits:isVisible(), false, "a second tap hides it")
    t.ok(not near({ t.pixel(border[1], border[2]) }, { 212, 168, 84 }, 2), "no panel drawn")
    t.eq(#t.sounds(), before + 3, "a click per tap")
end)

t.test("online: keys, encryption and the server's clock on the status line", function()
    local _, port = t.devserver()
    local layer = startGame(port)
    waitWhile({ connecting = true, handshake = true })
    local link = title.link
    t.eq(link.state, "online", "online")
    t.ok(hasLine("app.net: keys set, encryption on"), "keys taken")
    local status = tolua.cast(layer:getChildByTag(title.STATUS_TAG), "CCLabelTTF")
    local text = status:getString()
    t.ok(text:find("^Server 127%.0%.0%.1:" .. port .. "  %-  online  %-  server time %d%d:%d%d:%d%d UTC$") ~= nil,
        "status: " .. text)
    t.ok(math.abs(link.serverMs / 1000 - os.time()) < 5, "the server's clock is the wall clock")
    local shown = text
    t.step(90)
    t.ok(status:getString() ~= shown, "the clock runs on: " .. status:getString())
    local light = { t.pixel(26, 26) }
    t.ok(light[2] > 180 and light[1] < 140, "green light: " .. table.concat(light, ","))

    -- The server goes away: the link says so and the game goes on.
    t.stopDevserver(port)
    waitWhile({ online = true })
    t.eq(link.state, "offline", "offline once the server is gone")
    t.ok(status:getString():find("offline$") ~= nil, "status: " .. status:getString())
    local walker = layer:getChildByTag(title.HERO_TAG)
    local x = walker:getPositionX()
    t.step(10)
    t.ok(walker:getPositionX() ~= x, "the scene keeps running")
end)

t.test("offline: no server, a red light, and Connect tries again", function()
    local port = deadPort()
    local layer = startGame(port)
    t.eq(title.link.state, "offline", "offline at once")
    local status = tolua.cast(layer:getChildByTag(title.STATUS_TAG), "CCLabelTTF")
    t.eq(status:getString(), "Server 127.0.0.1:" .. port .. "  -  offline", "status text")
    local light = { t.pixel(26, 26) }
    t.ok(light[1] > 180 and light[2] < 120, "red light: " .. table.concat(light, ","))
    local menu = layer:getChildByTag(title.MENU_TAG)
    local connect = tolua.cast(menu:getChildren():objectAtIndex(1), "CCNode")
    local p = menu:convertToWorldSpace(connect:getPosition())
    t.tap(p.x, p.y)
    t.step(2)
    t.ok(hasLine("app.title: connecting to 127.0.0.1:" .. port), "Connect logged")
    t.ok(hasLine("app.net: offline %(no game server at 127.0.0.1:" .. port .. "%)"), "tried and failed again")
    t.eq(title.link.state, "offline", "still offline")
    for _, line in ipairs(t.log()) do
        t.ok(not line:find("LUA ERROR"), "no script error: " .. line)
    end
end)

t.test("a second start of the game lets go of the first one's connection", function()
    local _, port = t.devserver()
    startGame(port)
    waitWhile({ connecting = true, handshake = true })
    local first = title.link
    t.eq(first.state, "online", "first start online")
    startGame(port)
    waitWhile({ connecting = true, handshake = true })
    t.ok(title.link ~= first, "a new link")
    t.eq(first.conn, nil, "the first link holds no connection")
    t.eq(title.link.state, "online", "the second start is online")
    t.step(5)
    t.eq(title.link.state, "online", "and stays so after the first scene left")
end)

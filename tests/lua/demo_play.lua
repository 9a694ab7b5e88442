-- The bundled game played headless against the dev server: log in (the account remembered,
-- the server chosen from the list, a loading overlay while the keys are derived), the map
-- scene with its map configuration, walking, chat between two clients, the paged inventory
-- with grey icons, and the round portrait.
local t = require "testkit"

local config = require "app.config"
local title = require "app.title"
local login = require "app.login"
local net = require "app.net"
local map = require "app.map"
local chat = require "app.chat"
local inventory = require "app.inventory"
local hero = require "app.hero"
local steer = require "app.steer"

local devserver = dofile(debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") ..
                         "/support/devserver.lua")
local pid, port, httpPort = devserver.start()

local demo = require "support.demo"
demo.useServer(port, httpPort)
local waitUntil, hasLine, tapNode, menuItem = demo.waitUntil, demo.hasLine, demo.tapNode, demo.menuItem
local startGame, setOut, enterMap = demo.startGame, demo.setOut, demo.enterMap

-- The texts on show in the running scene's toast layer or its notice feed, each with its
-- colour. The demo shows floating labels and banners (tag 2000001, their labels inside) as
-- toasts; the feed holds its menu, then one label a message.
local TOASTS, NOTICES, BANNER = 2000000, 119891004, 2000001
local function shownTexts(tag)
    local layer = CCDirector:sharedDirector():getRunningScene():getChildByTag(tag)
    local texts = {}
    local function add(label)
        label = tolua.cast(label, "CCLabelTTF")
        local c = label:getColor()
        texts[label:getString()] = string.format("%d,%d,%d", c.r, c.g, c.b)
    end
    local children = layer and layer:getChildren()
    for i = (tag == NOTICES and 1 or 0), (children and children:count() or 0) - 1 do
        local child = tolua.cast(children:objectAtIndex(i), "CCNode")
        if child:getTag() == BANNER then
            for k = 0, child:getChildrenCount() - 1 do add(child:getChildren():objectAtIndex(k)) end
        else
            add(child)
        end
    end
    return texts
end

t.test("log in: the chosen server, the loading overlay, the remembered account", function()
    CGameData:getInstance():reset()
    local layer = startGame()
    waitUntil(function() return title.link.state == "online" end)
    local account = tolua.cast(title.login:getChildByTag(login.ACCOUNT_TAG), "CCLabelTTF")
    t.eq(account:getString(), "Account: " .. config.account, "the configured account first")

    t.clearLog()
    setOut(layer, 2)
    t.ok(hasLine("app.login: could not set out"), "the closed server fails at once")
    t.eq(MyProgress:getProgress(), nil, "and the overlay is gone")
    t.eq(CCDirector:sharedDirector():getRunningScene():getChildByTag(title.LAYER_TAG), layer,
        "still on the title")

    t.clearLog()
    map.current = nil
    login.choose(title.login, 1)
    local go = menuItem(title.login, login.SET_OUT_TAG, 0)
    local p = go:getParent():convertToWorldSpace(go:getPosition())
    t.touch("began", 1, p.x, p.y)
    t.step(1)
    t.touch("ended", 1, p.x, p.y)
    t.ok(MyProgress:getProgress() ~= nil, "the loading overlay shows while the keys are derived")
    t.ok(waitUntil(function() return map.current ~= nil end), "the map scene comes up")
    t.step(2)
    t.eq(MyProgress:getProgress(), nil, "the overlay closed")
    local data = CGameData:getInstance()
    t.eq(data:getLoginName(), config.account, "the account name is remembered")
    t.eq(data:getUserPass(), config.password, "and its password, in the keychain")
    t.eq(data:getPort(), port, "and the server")
    local prefs = io.open(CCUserDefault:getXMLFilePath(), "rb")
    local text = prefs and prefs:read("*a") or ""
    if prefs then prefs:close() end
    t.ok(text:find(config.account, 1, true) ~= nil, "the name is in the preferences")
    t.ok(not text:find(config.password, 1, true), "the password is not")
    t.ok(hasLine("app.map: The lantern moor %(30x20 tiles%) entered"), "the map configuration was read")
end)

t.test("the loading overlay turns the game's lantern ring", function()
    startGame()
    MyProgress:openProgress()
    -- The lit lantern of a frame (tools/art/make_demo_art.py: SPINNER_LIT), 17 points from the
    -- overlay's centre: at the top in the first frame, a quarter turn on in the fourth (0.21 s).
    local function lit(x, y)
        local r, g, b = t.pixel(x, y)
        return math.abs(r - 250) < 16 and math.abs(g - 212) < 16 and math.abs(b - 118) < 16,
            string.format("%d,%d,%d", r, g, b)
    end
    t.step(1)
    local top, c = lit(480, 337)
    t.ok(top, "first frame: the top lantern lit: " .. c)
    t.step(13)
    local right, c2 = lit(496, 320)
    t.ok(right, "fourth frame: the right-hand lantern lit: " .. c2)
    t.ok(not lit(480, 337), "and the top one no longer")
    MyProgress:closeProgress()
end)

t.test("connect: keys derived from the password, the server's clock; a wrong password is refused", function()
    local current = enterMap()
    local link = title.link
    t.eq(link.state, "online", "online")
    t.ok(math.abs(link.serverMs / 1000 - os.time()) < 5, "the server's clock")
    local status = tolua.cast(current.scene:getChildByTag(map.LAYER_TAG):getChildByTag(map.STATUS_TAG), "CCLabelTTF")
    t.ok(status:getString():find("server time %d%d:%d%d:%d%d UTC$") ~= nil, "status: " .. status:getString())

    local cases = {
        { config.account, "not the password", "the server ended the session %(wrong password%?%)" },
        { "nobody", config.password, "refused: unknown account" },
    }
    for _, case in ipairs(cases) do
        local other = net.open("127.0.0.1", port, nil, case[1], case[2])
        t.ok(waitUntil(function() other:poll(1 / 60) return other.state == "offline" end),
            case[1] .. ": offline")
        t.ok(other.why and other.why:find(case[3]) ~= nil, case[1] .. ": " .. tostring(other.why))
    end
end)

t.test("toasts: the map's name on entering, a banner when the link is lost", function()
    local _, ownPort = t.devserver()
    local current = enterMap(ownPort)
    t.step(1)
    local toasts = CCDirector:sharedDirector():getRunningScene():getChildByTag(TOASTS)
    local banner = toasts and toasts:getChildByTag(BANNER)
    t.ok(banner ~= nil, "a scene toast")
    t.eq(banner and banner:getContentSize().width, 460, "on the game's banner (res/engine/a/na099.png)")
    t.ok(shownTexts(TOASTS)[current.map.name] ~= nil, "naming the map")
    t.step(60 * 3)
    t.ok(shownTexts(TOASTS)[current.map.name] == nil, "gone after its time")
    t.stopDevserver(ownPort)
    t.ok(t.waitUntil(function() return shownTexts(TOASTS)[map.LINK_LOST] end, 600, "the banner"),
        "the link lost: a banner says so")
    t.eq(title.link.state, "offline", "offline")
end)

t.test("tutorial: on the first visit only the Inventory button takes a touch", function()
    local current = enterMap(nil, true)
    local layer = current.scene:getChildByTag(map.LAYER_TAG)
    t.ok(layer:getChildByTag(map.GUIDE_TAG) ~= nil, "the guide is up")
    t.step(1)
    local cx, cy = 150, 400   -- open ground, clear of the panels
    local r, g, b = t.pixel(cx, cy)
    local walker = current.hero
    local x, y = walker:getPositionX(), walker:getPositionY()
    t.clearLog()
    t.tap(x + 64, y + 64)
    tapNode(menuItem(current.chat, chat.SAY_TAG, 0))
    t.step(30)
    t.eq(walker:getPositionX(), x, "a tap on the map is blocked")
    t.eq(#chat.lines(current.chat), 0, "and so is Say")
    t.ok(not hasLine("app.map: the hero"), "the map never heard of it")
    tapNode(menuItem(layer, map.MENU_TAG, 0))
    t.eq(current.inventory:isVisible(), true, "Inventory, in the hole, opens")
    t.ok(layer:getChildByTag(map.GUIDE_TAG) == nil, "and ends the tutorial")
    t.step(1)
    local r2, g2, b2 = t.pixel(cx, cy)
    t.ok(r2 + g2 + b2 > r + g + b + 30, string.format("the veil is gone: %d,%d,%d then %d,%d,%d", r, g, b, r2, g2, b2))
    t.eq(CCUserDefault:sharedUserDefault():getBoolForKey(map.TUTORIAL_KEY, false), true, "remembered")
    local again = map.createScene(current.link)
    t.ok(again:getChildByTag(map.LAYER_TAG):getChildByTag(map.GUIDE_TAG) == nil, "no guide on the next visit")
end)

t.test("walk: a tap on open ground walks the hero there; water and stones stop him", function()
    local current = enterMap()
    local walker = current.hero
    local x0, y0 = walker:getPositionX(), walker:getPositionY()
    t.eq(map.tileAt(current.map, x0, y0), "path", "he starts on the path")
    -- Open ground up and to the right of him.
    local tx, ty
    for dy = 150, 300, 32 do
        for dx = 100, 300, 32 do
            local kind = map.tileAt(current.map, x0 + dx, y0 + dy)
            if not tx and (kind == "grass" or kind == "path") then tx, ty = x0 + dx, y0 + dy end
        end
    end
    t.clearLog()
    t.tap(tx, ty)
    t.step(1)
    t.ok(hasLine("app.map: the hero walks to"), "walking: " .. table.concat(t.log(), " | "))
    t.step(math.ceil(math.sqrt((tx - x0) ^ 2 + (ty - y0) ^ 2) / hero.SPEED * 60) + 5)
    t.ok(math.abs(walker:getPositionX() - tx) < 1 and math.abs(walker:getPositionY() - ty) < 1,
        string.format("arrived at %.0f,%.0f", walker:getPositionX(), walker:getPositionY()))
    t.ok(hasLine("app.map: the hero arrived at"), "arrival logged")
    t.eq(hero.sprite(walker):isFlipX(), false, "facing right")
    local x, y = walker:getPositionX(), walker:getPositionY()
    t.tap(23 * 32 + 16, 14 * 32 + 16)   -- the pond
    t.step(30)
    t.ok(hasLine("cannot walk onto water"), "water refused")
    t.eq(shownTexts(TOASTS)[map.REFUSALS.water], "255,0,0", "and the hero says so in red")
    t.eq(walker:getPositionX(), x, "he stays")
    t.eq(walker:getPositionY(), y, "he stays")
end)

t.test("steering: the pad and the joystick walk the hero while held, the pond stops him", function()
    local current = enterMap()
    local walker = current.hero
    local function at() return walker:getPositionX(), walker:getPositionY() end
    local cases = {
        -- control, finger offset from its centre, the way he goes, the share of his speed
        { "pad up", steer.PAD_X, steer.PAD_Y, 0, 40, 0, 1, 1 },
        { "pad right", steer.PAD_X, steer.PAD_Y, 50, 0, 1, 0, 1 },
        { "joystick right, pushed half way", steer.STICK_X, steer.STICK_Y, 32, 0, 1, 0, 0.5 },
        { "joystick down, all the way", steer.STICK_X, steer.STICK_Y, 0, -63, 0, -1, 63 / 64 },
        { "pad left", steer.PAD_X, steer.PAD_Y, -40, 0, -1, 0, 1 },
    }
    for i, c in ipairs(cases) do
        local x0, y0 = at()
        t.touch("began", i, c[2] + c[4], c[3] + c[5])
        t.step(30)
        local x1, y1 = at()
        t.touch("ended", i, c[2] + c[4], c[3] + c[5])
        t.step(10)
        local x2, y2 = at()
        local moved = (x1 - x0) * c[6] + (y1 - y0) * c[7]
        t.ok(math.abs(moved - hero.SPEED * 0.5 * c[8]) < hero.SPEED / 20,
            string.format("%s: %.1f points that way in half a second", c[1], moved))
        t.ok(math.abs((x1 - x0) * c[7]) + math.abs((y1 - y0) * c[6]) < 1, c[1] .. ": and no other")
        t.ok(x2 == x1 and y2 == y1, c[1] .. ": he stops when it is let go")
        if c[6] ~= 0 then t.eq(hero.sprite(walker):isFlipX(), c[6] < 0, c[1] .. ": facing that way") end
    end
    -- Held towards the pond, he walks up to its shore and stays there.
    walker:setPosition(ccp(18 * 32 + 16, 14 * 32 + 16))
    t.touch("began", 9, steer.STICK_X + 60, steer.STICK_Y)
    t.step(120)
    t.touch("ended", 9, steer.STICK_X + 60, steer.STICK_Y)
    local kind = map.tileAt(current.map, at())
    t.ok(kind and not map.BLOCKED[kind], "on the shore: " .. tostring(kind))
    t.eq(map.tileAt(current.map, walker:getPositionX() + hero.SPEED / 60, walker:getPositionY()), "water",
        "at the water's edge")
    -- A touch outside the pad's ring is the map's: a walk there.
    t.clearLog()
    t.tap(steer.PAD_X + steer.PAD_RADIUS + 40, steer.PAD_Y + steer.PAD_RADIUS + 40)
    t.ok(hasLine("app.map: the hero"), "beyond the pad the map takes the tap")
end)

t.test("pan and zoom: a pinch zooms the moor, a drag pans it inside the screen, a tap still finds its tile", function()
    local current = enterMap()
    local world = current.world
    t.eq(world:getScale(), 1, "the whole moor at first")
    -- Two fingers moving apart from the middle of open ground.
    local cx, cy = 560, 440
    t.touch("began", 1, cx - 20, cy)
    t.touch("began", 2, cx + 20, cy)
    for k = 1, 5 do
        t.touch("moved", 1, cx - 20 - 8 * k, cy)
        t.touch("moved", 2, cx + 20 + 8 * k, cy)
        t.step(1)
    end
    t.touch("ended", 1, cx - 60, cy)
    t.touch("ended", 2, cx + 60, cy)
    t.step(30)
    t.ok(world:getScale() > 2 and world:getScale() <= map.MAX_ZOOM, "zoomed in: " .. world:getScale())
    -- A drag far to the right: the moor follows only as far as its left edge.
    t.touch("began", 3, 300, 300)
    for k = 1, 10 do t.touch("moved", 3, 300 + 100 * k, 300) t.step(1) end
    t.touch("ended", 3, 1300, 300)
    t.step(60)
    local left = world:convertToWorldSpace(ccp(0, 0))
    t.ok(left.x <= 0.5, "its left edge stays on the screen's: " .. left.x)
    -- A tap lands on the tile under the finger, wherever the moor is now.
    local p = world:convertToWorldSpace(ccp(23 * 32 + 16, 14 * 32 + 16))   -- the pond
    t.clearLog()
    if p.x > 0 and p.x < 960 and p.y > 0 and p.y < 640 then
        t.tap(p.x, p.y)
        t.ok(hasLine("cannot walk onto water at 752,464"), "the pond, in map points")
    else
        local q = world:convertToNodeSpace(ccp(480, 320))
        t.tap(480, 320)
        t.ok(hasLine(string.format("app.map: the hero .* %d,%d", q.x, q.y)), "the point under the finger")
    end
end)

t.test("chat: two clients through the dev server", function()
    local current = enterMap()
    local panel = current.chat
    local other = demo.otherClient(port)
    local say = ProtocolPacket:new(); say:type(net.CHAT); say:writeString("Hail, lantern-bearer!")
    other:sendPacket(say); say:release()
    t.ok(waitUntil(function()
        local lines = chat.lines(panel)
        return lines[#lines] and lines[#lines]:find("^Wanderer %d+: Hail, lantern%-bearer!$") ~= nil
    end), "the other client's line shows in the panel")
    local speaker = chat.lines(panel)[#chat.lines(panel)]:match("^(Wanderer %d+):")
    t.eq(shownTexts(NOTICES)[speaker .. " speaks on the moor"], "240,240,0", "a notice in the feed")

    -- The line is chat markup laid out in runs: the speaker, then the text; a text may colour
    -- itself, and one that is no markup is shown as it came.
    local function lastRuns()
        local slot = chat.labelOf(panel, #chat.lines(panel))
        local texts = {}
        for i = 0, (slot and slot:getChildrenCount() or 0) - 1 do
            texts[#texts + 1] = tolua.cast(slot:getChildren():objectAtIndex(i), "CCLabelTTF"):getString()
        end
        return table.concat(texts, "|")
    end
    t.ok(lastRuns():find("^Wanderer %d+:| Hail, lantern%-bearer!$") ~= nil, "runs: " .. lastRuns())
    for _, case in ipairs({
        { "<color value='ff3030'>red</color> sky", "^Wanderer %d+:|red| sky$" },
        { "a < b & c", "^Wanderer %d+:| a < b & c$" },
    }) do
        local p = ProtocolPacket:new(); p:type(net.CHAT); p:writeString(case[1])
        other:sendPacket(p); p:release()
        t.ok(t.waitUntil(function() return lastRuns():find(case[2]) ~= nil end, 120, case[1]), case[1] .. ": " .. lastRuns())
    end

    tapNode(menuItem(panel, chat.SAY_TAG, 0))
    local lines = chat.lines(panel)
    t.eq(lines[#lines], "You: " .. chat.PHRASES[1], "our line shows")
    local relay
    waitUntil(function()
        local p = other:getPacket()
        if p and p:type() == net.CHAT_RELAY then relay = p end
        if p and not relay then p:release() end
        return relay ~= nil
    end)
    t.ok(relay ~= nil, "the other client got the relay")
    relay:readInt()
    t.eq(relay:readString(relay:size()), chat.PHRASES[1], "with our text")
    relay:release()
    other = nil
    collectgarbage()
end)

t.test("inventory: pages, grey icons for what is not found, the round portrait", function()
    local current = enterMap()
    local layer = current.scene:getChildByTag(map.LAYER_TAG)
    local bag = current.inventory
    t.eq(bag:isVisible(), false, "closed at first")
    tapNode(menuItem(layer, map.MENU_TAG, 0))
    t.eq(bag:isVisible(), true, "Inventory opens it")
    t.eq(inventory.page(bag), 1, "on page 1")
    t.step(1)
    local function iconPixel(slot)
        local x, y = inventory.slotPosition(slot)
        return { t.pixel(bag:getPositionX() + x, bag:getPositionY() + y + 6) }
    end
    local sword, shield = iconPixel(2), iconPixel(3)
    t.ok(math.abs(shield[1] - shield[2]) < 8 and math.abs(shield[2] - shield[3]) < 8,
        "the shield (not found) is grey: " .. table.concat(shield, ","))
    t.ok(math.abs(sword[1] - sword[3]) > 4 or math.abs(sword[1] - sword[2]) > 4 or sword[1] > 150,
        "the sword (found) keeps its colours: " .. table.concat(sword, ","))
    local arrows = bag:getChildByTag(inventory.MENU_TAG):getChildren()
    tapNode(tolua.cast(arrows:objectAtIndex(1), "CCNode"))
    t.eq(inventory.page(bag), 2, "> turns to page 2")
    tapNode(tolua.cast(arrows:objectAtIndex(1), "CCNode"))
    t.eq(inventory.page(bag), 2, "and stays on the last page")
    tapNode(tolua.cast(arrows:objectAtIndex(0), "CCNode"))
    t.eq(inventory.page(bag), 1, "< goes back")
    -- A drag in the pager's window flips the page; a short one springs back.
    local function drag(dx)
        local x, y = bag:getPositionX() + inventory.W / 2, bag:getPositionY() + inventory.H / 2
        t.touch("began", 5, x, y)
        for k = 1, 4 do t.step(1) t.touch("moved", 5, x + dx * k / 4, y) end
        t.touch("ended", 5, x + dx, y)
        t.step(20)
    end
    local cases = { { -40, 1, "a short drag springs back" }, { -150, 2, "a long drag left: the next page" },
        { -150, 2, "none after the last" }, { 150, 1, "a long drag right: back" } }
    for _, c in ipairs(cases) do
        drag(c[1])
        t.eq(inventory.page(bag), c[2], c[3])
    end
    local a, b = iconPixel(2), sword
    t.ok(math.abs(a[1] - b[1]) + math.abs(a[2] - b[2]) + math.abs(a[3] - b[3]) < 24,
        "page 1 in its place again: " .. table.concat(a, ","))
    tapNode(tolua.cast(arrows:objectAtIndex(2), "CCNode"))
    t.eq(bag:isVisible(), false, "x closes it")
    local walker = current.hero
    t.clearLog()
    t.tap(bag:getPositionX() + inventory.W / 2, bag:getPositionY() + inventory.H / 2)
    t.step(2)
    t.ok(hasLine("app.map: the hero"), "closed, its window no longer keeps the map's taps")

    local portrait = layer:getChildByTag(map.PORTRAIT_TAG)
    t.ok(portrait ~= nil, "the portrait is there")
    local px, py = portrait:getPositionX(), portrait:getPositionY()
    t.step(1)
    -- The portrait's background colour (74, 60, 98) shows inside the circle, not outside it.
    local function isBackground(c)
        return math.abs(c[1] - 74) < 12 and math.abs(c[2] - 60) < 12 and math.abs(c[3] - 98) < 12
    end
    local inside, outside = 0, 0
    for i = 0, 15 do
        local a = i * math.pi / 8
        if isBackground({ t.pixel(px + 26 * math.cos(a), py + 26 * math.sin(a)) }) then inside = inside + 1 end
    end
    for _, d in ipairs({ { -30, -30 }, { 30, -30 }, { -30, 30 }, { 30, 30 } }) do
        if isBackground({ t.pixel(px + d[1], py + d[2]) }) then outside = outside + 1 end
    end
    t.ok(inside >= 4, "the portrait's background inside the circle: " .. inside .. " of 16 points")
    t.eq(outside, 0, "none of it in the square's corners, outside the circle")
end)

t.test("a wanderer's figure is downloaded on demand, a placeholder meanwhile", function()
    local link = enterMap().link
    local url = config.httpBase() .. map.WANDERER_FIGURE
    local saved = CCGameTools:getInstance():getSavePath(url)
    os.remove(saved)
    -- The map built again without its figure: responses come back on frames, so until the
    -- next frame the wanderer can only be the placeholder.
    local scene = map.createScene(link)
    CCDirector:sharedDirector():replaceScene(scene)
    local wanderer = map.current.wanderer
    t.ok(wanderer ~= nil, "the wanderer is on the map")
    local placeholder = CCTextureCache:sharedTextureCache():addImage("placeholder.png")
    t.ok(wanderer:getTexture() == placeholder, "the placeholder first")
    -- A pixel of the figure's cloak (frame pixel 14, 30 from the top left), where it stands now.
    local function cloak()
        local x = wanderer:getPositionX() + (14 + 0.5 - 16) * hero.SCALE
        local y = wanderer:getPositionY() + (48 - 30 - 0.5) * hero.SCALE
        t.step(1)
        return { t.pixel(x, y) }
    end
    local function isRed(c) return c[1] > 150 and c[2] < 60 and c[3] < 60 end
    t.ok(t.waitUntil(function() return isRed(cloak()) end, 600, "the downloaded figure"),
        "the downloaded figure replaces it")
    t.ok(wanderer:getTexture() ~= placeholder, "a texture of its own")
    local f = io.open(saved, "rb")
    t.ok(f ~= nil, "the figure is in the download cache: " .. saved)
    if f then f:close() end
end)

devserver.stop(pid)

-- The game's engine art stays out of the files run after this one in the same client.
local engineArt = CCFileUtils:sharedFileUtils():fullPathForFilename("engine/res/effect/progress.plist")
CCSpriteFrameCache:sharedSpriteFrameCache():removeSpriteFramesFromFile("res/effect/progress.plist")
CCFileUtils:sharedFileUtils():removeSearchPath(engineArt:sub(1, -#"res/effect/progress.plist" - 1))

-- The title scene's widgets and the chat's links as a player meets them: the menu panel that
-- drags without pressing, the tabs that keep their choice, the lantern icon's double tap and
-- long press, the name's outline and shadow, the grey and masked icons, the icon downloaded
-- from the dev server over its placeholder, and a link in a chat line opening its address.
local t = require "testkit"

local config = require "app.config"
local title = require "app.title"
local chat = require "app.chat"

local checks = require "support.checks"
local near, hasLine = checks.near, checks.hasLine

-- Starts the game as the launch does, against a dev server (its HTTP side serves the icons).
local function startGame(frames)
    local _, port, httpPort = t.devserver()
    config.gamePort, config.httpPort = port, httpPort
    dofile(CCFileUtils:sharedFileUtils():fullPathForFilename("main.lua"))
    t.step(frames or 2)
    return CCDirector:sharedDirector():getRunningScene():getChildByTag(title.LAYER_TAG)
end

local function worldOf(node)
    return node:getParent():convertToWorldSpace(ccp(node:getPositionX(), node:getPositionY()))
end

t.test("a drag across the menu presses nothing and moves the panel; a tap presses", function()
    local layer = startGame()
    local menu = layer:getChildByTag(title.MENU_TAG)
    local credits = layer:getChildByTag(title.CREDITS_PANEL_TAG)
    local item = tolua.cast(menu:getChildren():objectAtIndex(2), "CCNode")
    local p = worldOf(item)
    t.touch("began", 1, p.x, p.y)
    for dy = 6, 60, 6 do
        t.touch("moved", 1, p.x, p.y + dy)
        t.step(1)
    end
    local moved = worldOf(item)
    t.ok(moved.y > p.y + 20, string.format("the panel follows the finger (%.0f -> %.0f)", p.y, moved.y))
    t.touch("ended", 1, p.x, p.y + 60)
    t.step(2)
    t.eq(credits:isVisible(), false, "the item under the drag was not pressed")
    t.ok(not hasLine("credits panel shown"), "no press logged")
    t.step(90)
    -- A short drag moves the panel too, and presses nothing either.
    t.touch("began", 1, p.x, p.y)
    t.touch("moved", 1, p.x, p.y - 8)
    t.step(1)
    t.ok(math.abs(worldOf(item).y - (p.y - 8)) < 1, "a short drag moves the panel")
    t.touch("ended", 1, p.x, p.y - 8)
    t.step(30)
    t.eq(credits:isVisible(), false, "a short drag does not press")
    local back = worldOf(item)
    t.ok(math.abs(back.y - p.y) < 2, "the panel springs back: " .. back.y)
    t.tap(back.x, back.y)
    t.step(2)
    t.eq(credits:isVisible(), true, "a tap presses the item")
    t.ok(hasLine("app.title: credits panel shown"), "logged")
end)

t.test("the tabs keep their choice and show its line", function()
    local layer = startGame()
    local tabs = layer:getChildByTag(title.TABS_TAG)
    local text = tolua.cast(layer:getChildByTag(title.TAB_TEXT_TAG), "CCLabelTTF")
    local items = tabs:getChildren()
    local function tab(i) return tolua.cast(items:objectAtIndex(i - 1), "CCMenuItem") end
    t.eq(tab(1):isSelected(), true, "the first tab is chosen at the start")
    t.eq(text:getString(), title.TABS[1][2], "its line")
    local p = worldOf(tab(2))
    t.tap(p.x, p.y)
    t.step(2)
    t.ok(tab(2):isSelected() and not tab(1):isSelected(), "the second tab chosen")
    t.eq(text:getString(), title.TABS[2][2], "its line shows")
    -- Taps elsewhere and a drag from another tab leave the choice alone.
    t.tap(480, 120)
    local q = worldOf(tab(3))
    t.touch("began", 1, q.x, q.y)
    t.touch("moved", 1, q.x + 30, q.y)
    t.touch("ended", 1, q.x + 30, q.y)
    t.step(30)
    t.ok(tab(2):isSelected() and not tab(3):isSelected(), "the choice stays")
    t.eq(text:getString(), title.TABS[2][2], "and its line")
    t.tap(q.x, q.y)
    t.step(1)
    t.eq(text:getString(), title.TABS[3][2], "the third tab's line")
end)

t.test("the lantern flares on a double tap and shows its hint on a long press", function()
    local layer = startGame()
    local icon = layer:getChildByTag(title.ICON_TAG)
    local hint = tolua.cast(layer:getChildByTag(title.ICON_HINT_TAG), "CCLabelTTF")
    local p = worldOf(icon)
    t.tap(p.x, p.y)
    t.step(1)
    t.eq(hint:getString(), "", "a single tap is no double tap")
    t.advance(400)
    t.tap(p.x, p.y)
    t.advance(120)
    t.tap(p.x, p.y)
    t.step(6)
    t.eq(hint:getString(), "The lantern flares!", "the double tap's reaction")
    t.ok(icon:getScale() > 1.1, "the lantern grows: " .. icon:getScale())
    t.step(30)
    t.eq(icon:getScale(), 1, "and settles")

    t.advance(1000)
    t.touch("began", 1, p.x, p.y)
    t.step(20)
    t.eq(hint:getString(), "The lantern flares!", "no hint before the press is long")
    t.step(30)
    t.eq(hint:getString(), title.ICON_HINT, "the hint after a long press")
    t.touch("ended", 1, p.x, p.y)
    t.step(2)
    local box = hint:boundingBox()
    local lit = 0
    for x = math.floor(box:getMinX()), math.ceil(box:getMaxX()), 2 do
        if near({ t.pixel(x, box:getMidY()) }, { 226, 220, 236 }, 40) then lit = lit + 1 end
    end
    t.ok(lit > 5, "the hint is drawn: " .. lit)
end)

t.test("the name has its outline and shadow; the grey and masked icons are drawn", function()
    local layer = startGame()
    layer:getChildByTag(title.BACKDROP_TAG):setVisible(false)
    local ground = CCLayerColor:create(ccc4(0, 0, 200, 255))
    layer:addChild(ground, 0)
    local name = layer:getChildByTag(title.TITLE_TAG)
    name:stopAllActions()
    name:setScale(1)
    t.step(1)
    local box = name:boundingBox()
    local fill, stroke, shadow = 0, 0, 0
    for y = math.floor(box:getMinY()), math.ceil(box:getMaxY()), 3 do
        for x = math.floor(box:getMinX()), math.ceil(box:getMaxX()), 3 do
            local c = { t.pixel(x, y) }
            if near(c, title.TITLE_FILL, 24) then
                fill = fill + 1
            elseif near(c, title.TITLE_STROKE, 16) then
                stroke = stroke + 1
            elseif c[1] < 8 and c[2] < 8 and c[3] > 20 and c[3] < 150 then
                shadow = shadow + 1   -- the blue ground darkened by the black shadow
            end
        end
    end
    t.ok(fill > 100, "gold fill: " .. fill)
    t.ok(stroke > 40, "the dark brown outline: " .. stroke)
    t.ok(shadow > 40, "the shadow: " .. shadow)

    local gray = layer:getChildByTag(title.GRAY_ICON_TAG)
    local g = { t.pixel(gray:getPositionX(), gray:getPositionY()) }
    t.ok(math.abs(g[1] - g[2]) < 6 and math.abs(g[2] - g[3]) < 6 and g[1] > 20,
        "the gem is grey: " .. table.concat(g, ","))
    local masked = layer:getChildByTag(title.MASKED_ICON_TAG)
    local m = masked:boundingBox()
    local corner = { t.pixel(m:getMinX() + 1, m:getMinY() + 1) }
    t.ok(near(corner, { 0, 0, 200 }, 4), "the mask leaves the corner out: " .. table.concat(corner, ","))
    local centre = { t.pixel(m:getMidX(), m:getMidY()) }
    t.ok(not near(centre, { 0, 0, 200 }, 10), "the portrait inside: " .. table.concat(centre, ","))
end)

t.test("the downloaded icon replaces its placeholder", function()
    local tools = CCGameTools:getInstance()
    local _, _, httpPort = t.devserver()
    config.httpPort = httpPort
    tools:setRootUrl(config.httpBase())
    -- Earlier starts of the game may have downloaded it already: start from an empty cache.
    local saved = tools:getSavePath(config.httpBase() .. title.REMOTE_ICON)
    os.remove(saved)
    CCTextureCache:sharedTextureCache():removeTextureForKey(saved)
    local layer = startGame(1)
    local icon = tolua.cast(layer:getChildByTag(title.REMOTE_ICON_TAG), "CCSprite")
    local function width() return icon:getTexture():getContentSizeInPixels().width end
    t.eq(width(), 32, "the placeholder first")
    local placeholder = { t.pixel(icon:getPositionX(), icon:getPositionY()) }
    t.waitUntil(function() return width() == 48 end, 600, "the icon's download")
    t.step(1)
    local shown = { t.pixel(icon:getPositionX(), icon:getPositionY()) }
    t.ok(not near(shown, placeholder, 10), string.format("the lantern replaces the placeholder (%s -> %s)",
        table.concat(placeholder, ","), table.concat(shown, ",")))
    t.ok(not hasLine("download failed"), "no failed download")
end)

t.test("a link in a chat line shows in its colour and opens its address when tapped", function()
    local opened = {}
    local real = GameUtils.openURL
    GameUtils.openURL = function(_, url) opened[#opened + 1] = url; return true end
    local sent = {}
    local panel = chat.create({ send = function(_, _, text) sent[#sent + 1] = text; return true end })
    panel:setPosition(ccp(100, 100))
    CCDirector:sharedDirector():getRunningScene():addChild(panel)
    chat.say(panel, "see <link href='http://127.0.0.1/map'>the map</link> now")
    chat.say(panel, "<link href='file:///etc/passwd'>secrets</link>")
    t.step(1)
    local function linkItem(line)
        local slot = chat.labelOf(panel, line)
        local links = slot:getChildByTag(chat.LINK_MENU_TAG)
        return tolua.cast(links:getChildren():objectAtIndex(0), "CCNode")
    end
    local item = linkItem(1)
    local box = item:boundingBox()
    local p = item:getParent():convertToWorldSpace(ccp(box:getMidX(), box:getMidY()))
    local linkPixels = 0
    for x = math.floor(p.x - box.size.width / 2), math.ceil(p.x + box.size.width / 2) do
        for y = math.floor(p.y - 4), math.ceil(p.y + 4) do
            if near({ t.pixel(x, y) }, chat.LINK_COLOR, 30) then linkPixels = linkPixels + 1 end
        end
    end
    t.ok(linkPixels > 10, "the link is drawn in the link colour: " .. linkPixels)
    t.tap(p.x, p.y)
    t.eq(table.concat(opened, " "), "http://127.0.0.1/map", "the tap opens the link's address")
    t.tap(p.x + box.size.width + 30, p.y)
    t.eq(#opened, 1, "a tap beside the link opens nothing")
    local other = linkItem(2)
    local q = other:getParent():convertToWorldSpace(ccp(other:boundingBox():getMidX(), other:boundingBox():getMidY()))
    t.tap(q.x, q.y)
    t.eq(#opened, 1, "an address that is no web address is not opened")
    t.ok(hasLine("app.chat: link not opened %(file:///etc/passwd%)"), "and says so")
    GameUtils.openURL = real
end)

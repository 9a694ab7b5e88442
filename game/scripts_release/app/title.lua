-- The title scene of the demo game: the moor at dusk, the game's name, a lantern-bearer pacing
-- the moor, the title menu in its drag panel, the tabs, the icon row and a status line with the
-- link to the game server.
-- Loaded with require "app.title" (from the bundle's scripts_release, or its encrypted copy).
local config = require "app.config"
local backdrop = require "app.backdrop"
local hero = require "app.hero"
local net = require "app.net"
local login = require "app.login"

local M = {}

M.name = "app.title"
M.greeting = "Welcome to Brightmoor"

print(string.format("%s: module loaded", M.name))

-- What the player does and what the scene shows go to the engine log.
local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

-- Tags of the scene's parts (the layer is the scene's only child).
M.LAYER_TAG = 1
M.BACKDROP_TAG = 2
M.TITLE_TAG = 8
M.SUBTITLE_TAG = 9
M.HERO_TAG = 10
M.MENU_TAG = 11
M.STATUS_TAG = 12
M.STATUS_LIGHT_TAG = 13
M.JOURNEY_PANEL_TAG = 20
M.CREDITS_PANEL_TAG = 21
M.MENU_PANEL_TAG = 14     -- the touch layer that drags the menu
M.TABS_TAG = 15
M.TAB_TEXT_TAG = 16
M.TAB_MARK_TAG = 17
M.ICON_TAG = 18           -- the lantern: double tap flares it, a long press shows the hint
M.ICON_HINT_TAG = 19
M.GRAY_ICON_TAG = 22
M.MASKED_ICON_TAG = 23
M.REMOTE_ICON_TAG = 24

-- Layout (design points, 960 x 640).
M.TITLE_Y = 520
M.MENU_X, M.MENU_Y = 480, 296
M.MENU_W, M.MENU_H = 360, 170
M.TABS_Y = 606
M.TABS = {
    { "Lore", "The tower fell in the long winter." },
    { "Tips", "Tap the moor to walk; chat with Say." },
    { "News", "The lantern road is open again." },
}
M.ICONS_Y = 598
M.ICON_X, M.GRAY_ICON_X, M.MASKED_ICON_X, M.REMOTE_ICON_X = 912, 860, 808, 756
M.REMOTE_ICON = "icons/lantern.png"
M.ICON_HINT = "Hold: the hint. Double tap: the lantern flares."
M.PANEL_X, M.PANEL_Y, M.PANEL_W, M.PANEL_H = 640, 206, 296, 180
M.HERO_FROM_X, M.HERO_TO_X = 120, 560
M.HERO_Y = backdrop.GROUND_TOP - 22

M.TITLE_FILL = { 250, 212, 118 }
M.TITLE_STROKE = { 58, 30, 12 }
M.TITLE_STROKE_SIZE = 3
M.TITLE_SHADOW_OFFSET = { 4, -5 }
M.PANEL_COLOR = { 16, 14, 30, 224 }

local STATUS_COLORS = {
    connecting = ccc4f(0.95, 0.78, 0.30, 1),
    handshake = ccc4f(0.95, 0.78, 0.30, 1),
    online = ccc4f(0.40, 0.88, 0.46, 1),
    offline = ccc4f(0.86, 0.30, 0.28, 1),
}

-- The text of the status line for a link.
function M.statusText(link)
    local where = string.format("Server %s:%d", link.host, link.port)
    if link.state == "online" then
        return string.format("%s  -  online  -  server time %s", where, net.clockText(link.serverMs))
    elseif link.state == "handshake" then
        return where .. "  -  exchanging keys..."
    elseif link.state == "connecting" then
        return where .. "  -  connecting..."
    end
    return where .. "  -  offline"
end

-- The name, drawn by the shader label from the game's text definition: fill, outline, shadow.
local function titleLabel(size)
    local d = FontDefinition:new_local()
    d.m_fontName = config.titleFont
    d.m_fontSize = 92
    local c = M.TITLE_FILL
    d.m_fontFillColor = ccc3(c[1], c[2], c[3])
    d.m_stroke.m_strokeEnabled = true
    d.m_stroke.m_strokeColor = ccc3(M.TITLE_STROKE[1], M.TITLE_STROKE[2], M.TITLE_STROKE[3])
    d.m_stroke.m_strokeSize = M.TITLE_STROKE_SIZE
    d.m_shadow.m_shadowEnabled = true
    d.m_shadow.m_shadowColor = ccc3(0, 0, 0)
    d.m_shadow.m_shadowOffset = CCSizeMake(M.TITLE_SHADOW_OFFSET[1], M.TITLE_SHADOW_OFFSET[2])
    d.m_shadow.m_shadowOpacity = 0.75
    d.m_shadow.m_shadowBlur = 2
    local title = CCLabelTTFShader:create("Brightmoor", d)
    title:setPosition(ccp(size.width / 2, M.TITLE_Y))
    local breathe = CCSequence:createWithTwoActions(
        CCEaseSineInOut:create(CCScaleTo:create(1.5, 1.04)),
        CCEaseSineInOut:create(CCScaleTo:create(1.5, 1.0)))
    title:runAction(CCRepeatForever:create(breathe))
    return title
end

local function subtitleLabel(size)
    -- Read when the scene is built: an update may have replaced the module since the last time.
    local subtitle = CCLabelTTF:create(require("app.greeting").subtitle, config.textFont, 26)
    subtitle:setFontFillColor(ccc3(214, 200, 234), false)
    subtitle:enableShadow(CCSizeMake(2, -2), 0.8, 1, true)
    subtitle:setPosition(ccp(size.width / 2, M.TITLE_Y - 78))
    return subtitle
end

-- A thin gold rule with a diamond in the middle, under the subtitle.
local function ornament(size)
    local rule = CCDrawNode:create()
    local y = M.TITLE_Y - 108
    local gold = ccc4f(0.85, 0.68, 0.36, 0.9)
    rule:drawSegment(ccp(size.width / 2 - 150, y), ccp(size.width / 2 - 14, y), 1, gold)
    rule:drawSegment(ccp(size.width / 2 + 14, y), ccp(size.width / 2 + 150, y), 1, gold)
    local cx = size.width / 2
    local diamond = { ccp(cx - 8, y), ccp(cx, y + 6), ccp(cx + 8, y), ccp(cx, y - 6) }
    for i = 1, 4 do
        rule:drawSegment(diamond[i], diamond[i % 4 + 1], 1.2, gold)
    end
    rule:drawDot(ccp(cx, y), 2.5, gold)
    return rule
end

-- A framed panel with a heading and a few lines, hidden until its button shows it.
local function panel(heading, body)
    local c = M.PANEL_COLOR
    local frame = CCLayerColor:create(ccc4(212, 168, 84, 255), M.PANEL_W, M.PANEL_H)
    frame:setPosition(ccp(M.PANEL_X, M.PANEL_Y))
    local inside = CCLayerColor:create(ccc4(c[1], c[2], c[3], c[4]), M.PANEL_W - 4, M.PANEL_H - 4)
    inside:setPosition(ccp(2, 2))
    frame:addChild(inside)
    local head = CCLabelTTF:create(heading, config.titleFont, 24)
    head:setFontFillColor(ccc3(250, 212, 118), true)
    head:setPosition(ccp(M.PANEL_W / 2, M.PANEL_H - 26))
    frame:addChild(head)
    local text = CCLabelTTF:create(body, config.uiFont, 16, CCSizeMake(M.PANEL_W - 32, M.PANEL_H - 60),
        kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop)
    text:setFontFillColor(ccc3(226, 220, 236), true)
    text:setAnchorPoint(ccp(0, 1))
    text:setPosition(ccp(16, M.PANEL_H - 48))
    frame:addChild(text)
    frame:setVisible(false)
    return frame
end

local function menuItem(text, onTap)
    local label = CCLabelTTF:create(text, config.textFont, 34)
    label:setFontFillColor(ccc3(240, 232, 214), false)
    label:enableStroke(ccc3(30, 20, 40), 2, true)
    local item = CCMenuItemLabel:create(label)
    item:registerScriptTapHandler(onTap)
    return item
end

-- The menu on a panel that drags with the finger (up and down, at most DRAG_RANGE points) and
-- springs back when let go. A drag marks the menu moved, so the item under it is not pressed.
M.DRAG_RANGE = 60
M.DRAG_SLOP = 4
function M.menuPanel(layer, items)
    local menu = MyMenu:create()
    for i = 0, items:count() - 1 do
        menu:addChild(tolua.cast(items:objectAtIndex(i), "CCNode"))
    end
    menu:alignItemsVerticallyWithPadding(14)
    menu:setPosition(ccp(M.MENU_X, M.MENU_Y))
    layer:addChild(menu, 3, M.MENU_TAG)

    local panel = CCLayer:create()
    local startY, dragging
    local function inside(x, y)
        return math.abs(x - M.MENU_X) <= M.MENU_W / 2 and math.abs(y - M.MENU_Y) <= M.MENU_H / 2
    end
    -- After the menu (priority 5 > the menus' own), sharing the touch with it.
    panel:registerScriptTouchHandler(function(event, x, y)
        if event == "began" then
            if not inside(x, y) then return false end
            menu:stopAllActions()
            startY, dragging = y - (menu:getPositionY() - M.MENU_Y), false
            return true
        elseif event == "moved" then
            local dy = math.max(-M.DRAG_RANGE, math.min(M.DRAG_RANGE, y - startY))
            if not dragging and math.abs(dy) >= M.DRAG_SLOP then
                dragging = true
                menu:setIsMoved(true)
                log("%s: menu dragged", M.name)
            end
            if dragging then menu:setPosition(ccp(M.MENU_X, M.MENU_Y + dy)) end
        else
            menu:runAction(CCEaseOut:create(CCMoveTo:create(0.25, ccp(M.MENU_X, M.MENU_Y)), 2))
        end
    end, false, 5, false)
    panel:setTouchEnabled(true)
    layer:addChild(panel, 3, M.MENU_PANEL_TAG)
    return menu
end

-- The News tab's line is the localized text of NEWS_KEY (an update may bring a newer text
-- file), the line above while no text file has the key.
M.NEWS_KEY = "title.tab.news"
M.NEWS_TAB = 3

-- A row of tabs (a radio menu: the chosen tab stays chosen) and the line of the chosen tab.
function M.tabs(layer)
    local news = CCLocalizedString(M.NEWS_KEY)
    if news ~= M.NEWS_KEY then M.TABS[M.NEWS_TAB][2] = news end
    local text = CCLabelTTF:create("", config.uiFont, 14, CCSizeMake(210, 40),
        kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop)
    text:setAnchorPoint(ccp(0, 1))
    text:setPosition(ccp(24, M.TABS_Y - 20))
    text:setFontFillColor(ccc3(214, 200, 234), true)
    layer:addChild(text, 4, M.TAB_TEXT_TAG)
    local mark = CCDrawNode:create()
    layer:addChild(mark, 4, M.TAB_MARK_TAG)
    local items, labels = CCArray:create(), {}
    local function choose(i, item)
        M.tab = i
        text:setString(M.TABS[i][2])
        for k, label in ipairs(labels) do
            label:setFontFillColor(k == i and ccc3(250, 212, 118) or ccc3(200, 196, 214), true)
        end
        mark:clear()
        local p = item:getParent():convertToWorldSpace(ccp(item:getPositionX(), item:getPositionY()))
        mark:drawSegment(ccp(p.x - 22, p.y - 12), ccp(p.x + 22, p.y - 12), 1.5, ccc4f(0.98, 0.83, 0.46, 1))
    end
    for i, tab in ipairs(M.TABS) do
        local label = CCLabelTTF:create(tab[1], config.textFont, 18)
        labels[i] = label
        local item = CCMenuItemLabel:create(label)
        item:registerScriptTapHandler(function()
            choose(i, item)
            log("%s: tab %s chosen", M.name, tab[1])
        end)
        items:addObject(item)
    end
    local menu = CCMenuRadio:createWithArray(items)
    menu:alignItemsHorizontallyWithPadding(18)
    menu:setPosition(ccp(120, M.TABS_Y))
    layer:addChild(menu, 4, M.TABS_TAG)
    local first = tolua.cast(items:objectAtIndex(0), "CCMenuItem")
    menu:setItemSelected(first)
    choose(1, first)
    return menu
end

-- The icon row: the lantern that answers double taps and long presses, a grey gem, the
-- masked portrait and an icon downloaded from the game's HTTP folder (a placeholder first).
function M.icons(layer)
    CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("items.plist")
    local hint = CCLabelTTF:create("", config.uiFont, 14)
    hint:setAnchorPoint(ccp(1, 0.5))
    hint:setPosition(ccp(936, M.ICONS_Y - 40))
    hint:setFontFillColor(ccc3(226, 220, 236), true)
    layer:addChild(hint, 4, M.ICON_HINT_TAG)

    local icon = MySprite:createWithSpriteFrameName("item_lantern.png")
    if icon then
        icon:setPosition(ccp(M.ICON_X, M.ICONS_Y))
        icon:setDoubleCallback(function()
            hint:setString("The lantern flares!")
            icon:stopAllActions()
            icon:setScale(1)
            icon:runAction(CCSequence:createWithTwoActions(CCScaleTo:create(0.15, 1.4),
                CCScaleTo:create(0.25, 1.0)))
            log("%s: lantern flared", M.name)
        end)
        icon:setCallback(function()
            hint:setString(M.ICON_HINT)
            log("%s: lantern hint shown", M.name)
        end, function() end)
        layer:addChild(icon, 4, M.ICON_TAG)
    end

    local gray = GraySprite:createWithSpriteFrameName("item_gem.png")
    if gray then
        gray:setPosition(ccp(M.GRAY_ICON_X, M.ICONS_Y))
        layer:addChild(gray, 4, M.GRAY_ICON_TAG)
    end

    local face = CCSprite:createWithSpriteFrameName("portrait.png")
    local masked = face and MaskedSprite:createMaskedSprite(face, "mask_round.png", 0)
    if masked then
        masked:setScale(0.7)
        masked:setPosition(ccp(M.MASKED_ICON_X, M.ICONS_Y))
        layer:addChild(masked, 4, M.MASKED_ICON_TAG)
    end

    local tools = CCGameTools:getInstance()
    tools:setRootUrl(config.httpBase())
    local remote = tools:createSpriteWithUrl(config.httpBase() .. M.REMOTE_ICON, "placeholder.png")
    if remote then
        remote:setPosition(ccp(M.REMOTE_ICON_X, M.ICONS_Y))
        layer:addChild(remote, 4, M.REMOTE_ICON_TAG)
    end
end

-- Builds the first scene and returns it; the caller runs it.
function M.createScene()
    local scene = CCScene:create()
    local size = CCDirector:sharedDirector():getVisibleSize()
    local layer = CCLayer:create()
    scene:addChild(layer, 0, M.LAYER_TAG)

    layer:addChild(backdrop.create(size), 0, M.BACKDROP_TAG)
    layer:addChild(titleLabel(size), 1, M.TITLE_TAG)
    layer:addChild(subtitleLabel(size), 1, M.SUBTITLE_TAG)
    layer:addChild(ornament(size), 1)

    local walker = hero.create()
    if walker then
        hero.pace(walker, M.HERO_FROM_X, M.HERO_TO_X, M.HERO_Y)
        layer:addChild(walker, 2, M.HERO_TAG)
    end

    local link = net.open(config.gameHost, config.gamePort, nil, login.rememberedAccount())
    local journey = login.create(link, M.PANEL_X, M.PANEL_Y, M.PANEL_W, M.PANEL_H)
    M.login = journey
    local credits = panel("Credits",
        "Brightmoor native client demo.\nArt drawn by tools/art/make_title_art.py.\n" ..
        "Fonts: DejaVu.")
    layer:addChild(journey, 3, M.JOURNEY_PANEL_TAG)
    layer:addChild(credits, 3, M.CREDITS_PANEL_TAG)

    -- The status line and its light.
    local status = CCLabelTTF:create("", config.uiFont, 17)
    status:setAnchorPoint(ccp(0, 0.5))
    status:setPosition(ccp(42, 26))
    status:setFontFillColor(ccc3(200, 196, 214), true)
    layer:addChild(status, 4, M.STATUS_TAG)
    local light = CCDrawNode:create()
    layer:addChild(light, 4, M.STATUS_LIGHT_TAG)
    local function showLink(l)
        status:setString(M.statusText(l))
        light:clear()
        light:drawDot(ccp(26, 26), 6, STATUS_COLORS[l.state] or STATUS_COLORS.offline)
        login.linkChanged(journey, l)
    end

    -- Only one panel shows at a time; its button hides it again.
    local function toggle(shown, other, what)
        other:setVisible(false)
        shown:setVisible(not shown:isVisible())
        log("%s: %s panel %s", M.name, what, shown:isVisible() and "shown" or "hidden")
    end
    local items = CCArray:create()
    items:addObject(menuItem("Enter the moor", function() toggle(journey, credits, "journey") end))
    items:addObject(menuItem("Connect", function()
        log("%s: connecting to %s:%d", M.name, link.host, link.port)
        link:connect()
    end))
    items:addObject(menuItem("Credits", function() toggle(credits, journey, "credits") end))
    M.menuPanel(layer, items)
    M.tabs(layer)
    M.icons(layer)

    -- The server link, polled every frame while the scene runs.
    link.onChange = showLink
    showLink(link)
    M.link = link
    local scheduler = CCDirector:sharedDirector():getScheduler()
    local entry = scheduler:scheduleScriptFunc(function(dt) link:poll(dt) end, 0, false)
    scene:registerScriptHandler(function(event)
        if event == "exit" then
            scheduler:unscheduleScriptEntry(entry)
            if not link.keep then link:close() end
        end
    end)

    print(string.format("%s: scene built (%dx%d visible, %s, greeting %s)", M.name, size.width,
        size.height, walker and "hero walking" or "no hero", require("app.greeting").edition))
    return scene
end

return M

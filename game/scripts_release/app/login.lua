-- The login panel of the title scene ("Enter the moor"): the account (remembered from the
-- last login in the login data store, CGameData: the name and server in the preferences, the
-- password in the keychain), the server list, and "Set out", which connects to the chosen
-- server with the key hand-over under a loading overlay and, once online, enters the map.
--
--   local panel = login.create(link, geometry)   -- geometry: x, y, w, h of the panel
--   login.choose(panel, i)                       -- picks server i of the list
--   login.setOut(panel)                          -- what the button does
local config = require "app.config"

local M = {}
M.name = "app.login"

M.SERVERS_TAG, M.SET_OUT_TAG, M.ACCOUNT_TAG = 30, 31, 32

local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

local states = setmetatable({}, { __mode = "k" })

-- The account and password of the last login, or nil.
function M.rememberedAccount()
    local data = CGameData:getInstance()
    local name = data:getLoginName()
    if name == "" then return nil end
    local password = data:getUserPass()
    return name, password ~= "" and password or nil
end

function M.chosen(panel) return states[panel].servers[states[panel].choice] end

function M.choose(panel, i)
    local state = states[panel]
    if not state.servers[i] then return false end
    state.choice = i
    for k, item in ipairs(state.items) do
        local label = tolua.cast(item:getLabel(), "CCLabelTTF")
        local c = k == i and { 250, 212, 118 } or { 170, 164, 186 }
        label:setFontFillColor(ccc3(c[1], c[2], c[3]), true)
    end
    log("%s: server %s chosen", M.name, state.servers[i].name)
    return true
end

-- Connects the link to the chosen server; state changes come back through M.linkChanged.
function M.setOut(panel)
    local state = states[panel]
    local server = M.chosen(panel)
    local data = CGameData:getInstance()
    data:setLoginName(state.link.account)
    data:setUserName(state.link.account)
    data:setUserPass(state.link.password)
    data:setServerName(server.name)
    data:setHost(server.host)
    data:setPort(server.port)
    state.entering = true
    MyProgress:openProgress()
    local overlay = MyProgress:getProgress()
    if overlay then overlay:setText("Setting out for", server.name) end
    log("%s: setting out for %s as %s", M.name, server.name, state.link.account)
    state.link.host, state.link.port = server.host, server.port
    state.link:connect()
    M.linkChanged(panel, state.link)
end

-- Called by the title scene on every change of its link: online ends the overlay and enters
-- the map; offline ends it and stays.
function M.linkChanged(panel, link)
    local state = states[panel]
    if not state or not state.entering then return end
    if link.state == "online" then
        state.entering = false
        MyProgress:closeProgress()
        link.keep = true  -- the map scene takes the link over
        CGameData:getInstance():setLogin(true)
        log("%s: online, entering the moor", M.name)
        local map = require "app.map"
        CCDirector:sharedDirector():replaceScene(map.createScene(link))
    elseif link.state == "offline" then
        state.entering = false
        MyProgress:closeProgress()
        log("%s: could not set out (%s)", M.name, link.why or "offline")
    end
end

local function text(s, size, font)
    local label = CCLabelTTF:create(s, font or config.uiFont, size)
    label:setFontFillColor(ccc3(226, 220, 236), true)
    return label
end

function M.create(link, x, y, w, h)
    local remembered, password = M.rememberedAccount()
    if remembered then link.account, link.password = remembered, password or link.password end
    local frame = CCLayerColor:create(ccc4(212, 168, 84, 255), w, h)
    frame:setPosition(ccp(x, y))
    local inside = CCLayerColor:create(ccc4(16, 14, 30, 224), w - 4, h - 4)
    inside:setPosition(ccp(2, 2))
    frame:addChild(inside)
    local head = text("The moor gate", 24, config.titleFont)
    head:setFontFillColor(ccc3(250, 212, 118), true)
    head:setPosition(ccp(w / 2, h - 24))
    frame:addChild(head)
    local account = text("Account: " .. link.account, 16)
    account:setAnchorPoint(ccp(0, 0.5))
    account:setPosition(ccp(16, h - 54))
    frame:addChild(account, 1, M.ACCOUNT_TAG)

    local state = { link = link, servers = config.serverList(), items = {}, choice = 1 }
    states[frame] = state
    local radio = MyRadioMenu:create()
    for i, server in ipairs(state.servers) do
        local item = CCMenuItemLabel:create(text(server.name, 17))
        item:registerScriptTapHandler(function() M.choose(frame, i) end)
        item:setAnchorPoint(ccp(0, 0.5))
        item:setPosition(ccp(24, h - 84 - (i - 1) * 26))
        radio:addChild(item)
        state.items[i] = item
    end
    radio:setPosition(ccp(0, 0))
    frame:addChild(radio, 1, M.SERVERS_TAG)

    local goLabel = text("Set out", 24, config.textFont)
    goLabel:setFontFillColor(ccc3(250, 212, 118), true)
    local go = CCMenuItemLabel:create(goLabel)
    go:registerScriptTapHandler(function() M.setOut(frame) end)
    local menu = CCMenu:createWithItem(go)
    menu:setPosition(ccp(w / 2, 22))
    frame:addChild(menu, 1, M.SET_OUT_TAG)
    M.choose(frame, 1)
    frame:setVisible(false)
    return frame
end

return M

-- The chat panel of the map scene: the last lines said on the server (by this player and by
-- the others it relays), and a Say button that sends the next of a few phrases.
--
--   local panel = chat.create(link)   -- a node; add it to the scene
--   chat.receive(panel, packet)        -- a chat relay packet (sender id, text)
--   chat.say(panel, text)              -- sends text and shows it
local config = require "app.config"
local net = require "app.net"

local M = {}
M.name = "app.chat"

M.W, M.H = 430, 138
M.LINES = 5
M.LINE_TAG = 100      -- + 1 .. LINES, the bottom line last
M.SAY_TAG = 20
M.PHRASES = { "Well met on the moor.", "The lantern road is dark tonight.",
    "Anyone seen the broken tower?", "Mind the pond to the north-east." }

local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

local panels = setmetatable({}, { __mode = "k" })

local function show(panel)
    local state = panels[panel]
    for i = 1, M.LINES do
        local label = tolua.cast(panel:getChildByTag(M.LINE_TAG + i), "CCLabelTTF")
        local line = state.lines[#state.lines - M.LINES + i]
        label:setString(line and line.text or "")
        if line then
            local c = line.mine and { 250, 212, 118 } or { 200, 226, 250 }
            label:setFontFillColor(ccc3(c[1], c[2], c[3]), true)
        end
    end
end

local function add(panel, text, mine)
    local state = panels[panel]
    state.lines[#state.lines + 1] = { text = text, mine = mine }
    while #state.lines > 50 do table.remove(state.lines, 1) end
    show(panel)
end

function M.lines(panel)
    local out = {}
    for _, line in ipairs(panels[panel].lines) do out[#out + 1] = line.text end
    return out
end

function M.say(panel, text)
    local state = panels[panel]
    if not state.link:send(net.CHAT, text) then
        add(panel, "(not connected: nothing was sent)", true)
        return false
    end
    add(panel, "You: " .. text, true)
    log("%s: said %q", M.name, text)
    return true
end

function M.receive(panel, packet)
    if packet:size() < 4 then return end
    local sender = packet:readInt()
    local text = packet:readString(math.min(packet:size(), 400))
    add(panel, string.format("Wanderer %d: %s", sender, text), false)
    log("%s: wanderer %d said %q", M.name, sender, text)
end

function M.create(link)
    local panel = CCLayerColor:create(ccc4(12, 10, 24, 196), M.W, M.H)
    panels[panel] = { link = link, lines = {}, next = 1 }
    for i = 1, M.LINES do
        local label = CCLabelTTF:create("", config.uiFont, 15)
        label:setAnchorPoint(ccp(0, 0.5))
        label:setPosition(ccp(10, M.H - 14 - (i - 1) * 22))
        panel:addChild(label, 1, M.LINE_TAG + i)
    end
    local sayLabel = CCLabelTTF:create("Say", config.textFont, 20)
    sayLabel:setFontFillColor(ccc3(250, 212, 118), true)
    local say = CCMenuItemLabel:create(sayLabel)
    say:registerScriptTapHandler(function()
        local state = panels[panel]
        M.say(panel, M.PHRASES[state.next])
        state.next = state.next % #M.PHRASES + 1
    end)
    local menu = CCMenu:createWithItem(say)
    menu:setPosition(ccp(M.W - 30, 18))
    panel:addChild(menu, 2, M.SAY_TAG)
    show(panel)
    return panel
end

return M

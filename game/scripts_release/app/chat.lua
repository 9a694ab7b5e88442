-- The chat panel of the map scene: the last lines said on the server (by this player and by
-- the others it relays), and a Say button that sends the next of a few phrases. Lines are chat
-- markup laid out by the shared HtmlChattingManager into styled runs (the speaker in colour;
-- a text may colour itself with <color value='rrggbb'>...</color>, and <link href='url'>...</link>
-- is shown in the link colour, underlined, and opens the address when tapped — web addresses
-- only); a text that is no valid markup is shown as it is.
--
--   local panel = chat.create(link)   -- a node; add it to the scene
--   chat.receive(panel, packet)        -- a chat relay packet (sender id, text); the speaker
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

M.WIDTH = M.W - 80
M.FONT_SIZE = 15
local SPEAKER = { mine = "fad476", other = "9fd0ff" }
M.LINK_COLOR = { 120, 230, 160 }
M.LINK_MENU_TAG = 7

-- Opens a link of a line. Only web addresses open: a line comes from other players.
function M.openLink(href)
    if type(href) ~= "string" or not href:match("^[Hh][Tt][Tt][Pp][Ss]?://[^%s]+$") then
        log("%s: link not opened (%s)", M.name, tostring(href))
        return false
    end
    log("%s: opening %s", M.name, href)
    return GameUtils:getInstance():openURL(href)
end

local function manager()
    local chat = HtmlChattingManager:sharedChattingManager()
    if not M.defined then
        chat:addHtmlDefinition("color,value:true;link,href:false")
        chat:setRichTextFont(config.uiFont)
        chat:setRichTextSize(M.FONT_SIZE)
        M.defined = true
    end
    return chat
end

local function colour(hex, fallback)
    local r, g, b = (hex or ""):match("^#?(%x%x)(%x%x)(%x%x)$")
    if not r then return fallback end
    return ccc3(tonumber(r, 16), tonumber(g, 16), tonumber(b, 16))
end

-- The runs of one line's markup, as labels side by side in `slot`; the first laid-out line only.
local function layOut(slot, line)
    slot:removeAllChildrenWithCleanup(true)
    local plain = ccc3(226, 220, 236)
    local markup = string.format("<color value='%s'>%s</color> %s",
        line.mine and SPEAKER.mine or SPEAKER.other, line.speaker, line.text)
    local layout = manager():getHtmlRichTexts(markup, M.WIDTH)
    local runs = {}
    if layout:getLines() > 0 then
        for i = 0, layout:getLineTextsCount(0) - 1 do
            local run = layout:getLineText(0, i)
            local c, href
            for a = 0, run:getAttrCount() - 1 do
                local name = run:getAttrName(a)
                if name == "color_value" then c = colour(run:getAttrValue(a)) end
                if name == "link_href" then href = run:getAttrValue(a) end
            end
            if href then
                local l = M.LINK_COLOR
                c = ccc3(l[1], l[2], l[3])
            end
            if run:getText() ~= "" then runs[#runs + 1] = { run:getText(), c or plain, href } end
        end
    else
        -- Not markup (a stray "<" or "&"): the speaker in colour, the text as it came.
        runs = { { line.speaker, colour(line.mine and SPEAKER.mine or SPEAKER.other) },
                 { " " .. line.text, plain } }
    end
    -- A label's width leaves out its trailing blanks; the next run starts after them.
    if not M.spaceWidth then
        local with = CCLabelTTF:create("x x", config.uiFont, M.FONT_SIZE):getContentSize().width
        local without = CCLabelTTF:create("xx", config.uiFont, M.FONT_SIZE):getContentSize().width
        M.spaceWidth = math.max(0, with - without)
    end
    local x = 0
    local links
    for _, run in ipairs(runs) do
        local label = CCLabelTTF:create(run[1], config.uiFont, M.FONT_SIZE)
        label:setAnchorPoint(ccp(0, 0.5))
        label:setFontFillColor(run[2], true)
        local width = label:getContentSize().width
        if run[3] then
            -- A link: a button of its own, underlined, that opens its address when tapped.
            if not links then
                links = CCMenu:create()
                links:setPosition(ccp(0, 0))
                slot:addChild(links, 1, M.LINK_MENU_TAG)
            end
            local item = CCMenuItemLabel:create(label)
            item:setAnchorPoint(ccp(0, 0.5))
            item:setPosition(ccp(x, 0))
            local href = run[3]
            item:registerScriptTapHandler(function() M.openLink(href) end)
            links:addChild(item)
            local line = CCDrawNode:create()
            line:drawSegment(ccp(x, -M.FONT_SIZE / 2), ccp(x + width, -M.FONT_SIZE / 2), 0.5,
                ccc4f(run[2].r / 255, run[2].g / 255, run[2].b / 255, 1))
            slot:addChild(line)
        else
            label:setPosition(ccp(x, 0))
            slot:addChild(label)
        end
        x = x + width + #run[1]:match(" *$") * M.spaceWidth
    end
end

local function show(panel)
    local state = panels[panel]
    for i = 1, M.LINES do
        local slot = panel:getChildByTag(M.LINE_TAG + i)
        local line = state.lines[#state.lines - M.LINES + i]
        if line ~= state.shown[i] then
            state.shown[i] = line
            if line then layOut(slot, line) else slot:removeAllChildrenWithCleanup(true) end
        end
    end
end

local function add(panel, speaker, text, mine)
    local state = panels[panel]
    state.lines[#state.lines + 1] = { speaker = speaker, text = text, mine = mine }
    while #state.lines > 50 do table.remove(state.lines, 1) end
    show(panel)
end

function M.lines(panel)
    local out = {}
    for _, line in ipairs(panels[panel].lines) do out[#out + 1] = line.speaker .. " " .. line.text end
    return out
end

function M.say(panel, text)
    local state = panels[panel]
    if not state.link:send(net.CHAT, text) then
        add(panel, "You:", "(not connected: nothing was sent)", true)
        return false
    end
    add(panel, "You:", text, true)
    log("%s: said %q", M.name, text)
    return true
end

function M.receive(panel, packet)
    if packet:size() < 4 then return end
    local sender = packet:readInt()
    local text = packet:readString(math.min(packet:size(), 400))
    local speaker = string.format("Wanderer %d", sender)
    add(panel, speaker .. ":", text, false)
    log("%s: wanderer %d said %q", M.name, sender, text)
    return speaker
end

function M.create(link)
    local panel = CCLayerColor:create(ccc4(12, 10, 24, 196), M.W, M.H)
    panels[panel] = { link = link, lines = {}, shown = {}, next = 1 }
    for i = 1, M.LINES do
        local slot = CCNode:create()
        slot:setPosition(ccp(10, M.H - 14 - (i - 1) * 22))
        panel:addChild(slot, 1, M.LINE_TAG + i)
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

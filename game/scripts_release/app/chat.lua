-- The chat panel of the map scene: what was said on the server (by this player and by the
-- others it relays) in a table view that scrolls with a fling, and a Say button that sends the
-- next of a few phrases. Lines are chat markup laid out by the shared HtmlChattingManager into
-- styled runs (the speaker in colour; a text may colour itself with
-- <color value='rrggbb'>...</color>, and <link href='url'>...</link> is shown in the link
-- colour, underlined, and opens the address when tapped — web addresses only); a text that is
-- no valid markup is shown as it came. A long line wraps onto further rows of its cell.
--
-- The table holds the newest PAGE lines while the player reads the newest one; a new line
-- keeps the view there. A player who has scrolled up stays on the lines being read and a
-- marker counts the lines that came meanwhile (tapping it, or saying something, goes to the
-- newest). A fling past the oldest line on show brings PAGE older lines of the kept history
-- into the table.
--
--   local panel = chat.create(link)   -- a node; add it to the scene
--   chat.receive(panel, packet)        -- a chat relay packet (sender id, text); the speaker
--   chat.say(panel, text)              -- sends text and shows it
local config = require "app.config"
local net = require "app.net"

local M = {}
M.name = "app.chat"

M.W, M.H = 430, 138
M.SAY_TAG = 20
M.TABLE_TAG = 30
M.NEWER_TAG = 31       -- the "new lines" marker
M.MARKER_MENU_TAG = 1  -- its button's menu
M.MARKER_W = 92
M.HINT_TAG = 32        -- "N older lines" / "the start of the chat", shown after a fling
M.HINT_LABEL_TAG = 1   -- its text
M.LABEL_TAG = 1        -- a cell's rich-text label
M.LINK_MENU_TAG = 7    -- a label's links
M.PHRASES = { "Well met on the moor.", "The lantern road is dark tonight.",
    "Anyone seen the broken tower?", "Mind the pond to the north-east." }

M.VIEW_X, M.VIEW_Y = 10, 6
M.WIDTH = M.W - 80     -- the table's width, and the width lines are laid out in
M.VIEW_H = M.H - 12
M.ROW_H = 22           -- one laid-out row of a line
M.FONT_SIZE = 15
M.HISTORY = 200        -- lines kept
M.PAGE = 20            -- lines on show at the newest, and added by each fling past the oldest
local SPEAKER = { mine = "fad476", other = "9fd0ff" }
local PLAIN = { 226, 220, 236 }
M.LINK_COLOR = { 120, 230, 160 }

local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

local panels = setmetatable({}, { __mode = "k" })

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

local function escape(text)
    return (text:gsub("&", "&amp;"):gsub("<", "&lt;"):gsub(">", "&gt;"))
end

local function markupOf(line)
    return string.format("<color value='%s'>%s</color> ", line.mine and SPEAKER.mine or SPEAKER.other,
        escape(line.speaker))
end

-- The rows of laid-out markup: each a list of runs { text, colour, link address or nil };
-- nil when nothing was laid out (no valid markup, or none at all).
local function layoutRows(markup)
    local layout = manager():getHtmlRichTexts(markup, M.WIDTH)
    if layout:getLines() == 0 then return nil end
    local plain = ccc3(PLAIN[1], PLAIN[2], PLAIN[3])
    local rows = {}
    for r = 0, layout:getLines() - 1 do
        local runs = {}
        for i = 0, layout:getLineTextsCount(r) - 1 do
            local run = layout:getLineText(r, i)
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
        -- A break leaves an empty row behind it only when nothing follows on that row.
        if #runs > 0 or r < layout:getLines() - 1 then rows[#rows + 1] = runs end
    end
    return rows
end

-- A text that is no markup (a stray "<" or "&") is laid out escaped, so it shows as it came
-- and still wraps.
local function rowsOfText(prefix, text)
    return layoutRows(prefix .. text) or layoutRows(prefix .. escape(text)) or { {} }
end

local function rowsOf(line)
    return rowsOfText(markupOf(line), line.text)
end

-- The width of a blank: a label's width leaves out its trailing blanks, the next run starts
-- after them.
local function spaceWidth()
    if not M.spaceWidth then
        local with = CCLabelTTF:create("x x", config.uiFont, M.FONT_SIZE):getContentSize().width
        local without = CCLabelTTF:create("xx", config.uiFont, M.FONT_SIZE):getContentSize().width
        M.spaceWidth = math.max(0, with - without)
    end
    return M.spaceWidth
end

-- Builds a rich-text label's pieces for its rows: labels side by side, links as buttons of
-- their own (underlined) that only take touches inside `viewRect`, the table's window, so a
-- link scrolled out of sight cannot be pressed. Row 1 is at the label's origin, the others below.
local function layOut(label, rows, viewRect)
    label:removeAllChildrenWithCleanup(true)
    local links
    for r, runs in ipairs(rows) do
        local x, y = 0, -(r - 1) * M.ROW_H
        for _, run in ipairs(runs) do
            local piece = CCLabelTTF:create(run[1], config.uiFont, M.FONT_SIZE)
            piece:setAnchorPoint(ccp(0, 0.5))
            piece:setFontFillColor(run[2], true)
            local width = piece:getContentSize().width
            if run[3] then
                if not links then
                    links = CCMenuPass:create()
                    links:setPosition(ccp(0, 0))
                    links:setViewRect(viewRect)
                    label:addChild(links, 1, M.LINK_MENU_TAG)
                end
                local item = CCMenuItemLabel:create(piece)
                item:setAnchorPoint(ccp(0, 0.5))
                item:setPosition(ccp(x, y))
                local href = run[3]
                item:registerScriptTapHandler(function() M.openLink(href) end)
                links:addChild(item)
                local under = CCDrawNode:create()
                under:drawSegment(ccp(x, y - M.FONT_SIZE / 2), ccp(x + width, y - M.FONT_SIZE / 2), 0.5,
                    ccc4f(run[2].r / 255, run[2].g / 255, run[2].b / 255, 1))
                label:addChild(under)
            else
                piece:setPosition(ccp(x, y))
                label:addChild(piece)
            end
            x = x + width + #run[1]:match(" *$") * spaceWidth()
        end
    end
end

-- Index 0 of the table is the oldest line on show.
local function lineAt(state, idx)
    return state.lines[#state.lines - state.shown + 1 + idx]
end

local function heightOf(line)
    return #line.rows * M.ROW_H
end

-- The content offset that shows the newest line at the bottom (a table shorter than its view
-- keeps its lines at the top).
local function newestOffset(tv)
    return math.max(tv:minContainerOffset().y, tv:maxContainerOffset().y)
end

local function atNewest(tv)
    return tv:getContentOffset().y >= newestOffset(tv) - 1
end

-- The marker's button (its label says how many lines came).
function M.markerItem(marker)
    local menu = marker:getChildByTag(M.MARKER_MENU_TAG)
    return tolua.cast(menu:getChildren():objectAtIndex(0), "CCMenuItemLabel")
end

local function showMarker(state)
    local marker = state.marker
    marker:setVisible(state.unseen > 0)
    if state.unseen > 0 then
        local text = state.unseen == 1 and "1 new line" or string.format("%d new lines", state.unseen)
        M.markerItem(marker):setString(text)
    end
end

-- Puts the table's content at offset y, kept inside the bounds.
local function place(tv, y)
    y = math.max(tv:minContainerOffset().y, math.min(newestOffset(tv), y))
    tv:setContentOffset(ccp(0, y))
end

local function reload(state, y)
    state.table:reloadData()
    place(state.table, y)
end

-- A word on a tab at the top of the lines for a moment and a half.
local function hint(state, text)
    local tab = state.hint
    local label = tolua.cast(tab:getChildByTag(M.HINT_LABEL_TAG), "CCLabelTTF")
    label:setString(text)
    local width = label:getContentSize().width + 16
    tab:setContentSize(CCSizeMake(width, 18))
    tab:setPosition(ccp(M.VIEW_X + (M.WIDTH - width) / 2, M.VIEW_Y + M.VIEW_H - 18))
    label:setPosition(ccp(width / 2, 9))
    tab:stopAllActions()
    tab:setVisible(true)
    tab:runAction(CCSequence:createWithTwoActions(CCDelayTime:create(1.5), CCHide:create()))
end

-- The tab's text, and whether it shows.
function M.hintOf(panel)
    local tab = panels[panel].hint
    return tolua.cast(tab:getChildByTag(M.HINT_LABEL_TAG), "CCLabelTTF"):getString(), tab:isVisible()
end

-- The fling-end handler: the glide went past the oldest line on show.
local function showOlder(state)
    local tv = state.table
    local hidden = #state.lines - state.shown
    if hidden <= 0 then
        hint(state, "the start of the chat")
        log("%s: no older lines", M.name)
        return
    end
    local more = math.min(M.PAGE, hidden)
    -- Rows added above leave the rows on show where they are at the same offset.
    local y = tv:getContentOffset().y
    state.shown = state.shown + more
    reload(state, y)
    hint(state, more == 1 and "1 older line" or string.format("%d older lines", more))
    log("%s: %d older lines shown", M.name, more)
end

local function add(panel, speaker, text, mine)
    local state = panels[panel]
    local tv = state.table
    local line = { speaker = speaker, text = text, mine = mine }
    line.rows = rowsOf(line)
    -- The player's own line brings the view to the newest, as after any send.
    local following = mine or atNewest(tv)
    local y = tv:getContentOffset().y
    -- A full history lets its oldest line go, and its row when that is on show. Rows taken
    -- from the top leave the others where they are.
    if #state.lines >= M.HISTORY then
        table.remove(state.lines, 1)
        if state.shown > #state.lines then
            state.shown = #state.lines
            tv:removeCellAtIndex(0)
        end
    end
    if following and state.shown > M.PAGE then
        -- At the newest the table keeps to the newest PAGE lines: older ones brought in by
        -- flings go at once.
        state.lines[#state.lines + 1] = line
        state.shown = M.PAGE
        state.unseen = 0
        reload(state, newestOffset(tv))
        showMarker(state)
        return
    end
    if following and state.shown == M.PAGE then
        state.shown = state.shown - 1
        tv:removeCellAtIndex(0)
    end
    state.lines[#state.lines + 1] = line
    state.shown = state.shown + 1
    tv:insertCellAtIndex(state.shown - 1)
    if following then
        state.unseen = 0
        place(tv, newestOffset(tv))
    else
        -- The row added below moved the rows on show up by its height: the content goes back
        -- down by as much, so the lines being read stay in place.
        state.unseen = state.unseen + 1
        place(tv, y - heightOf(line))
    end
    showMarker(state)
end

-- The rich-text label showing line n of M.lines(panel), or nil when its row is not on show.
function M.labelOf(panel, n)
    local state = panels[panel]
    local idx = n - (#state.lines - state.shown) - 1
    local cell = idx >= 0 and state.table:cellAtIndex(idx)
    return cell and tolua.cast(cell:getChildByTag(M.LABEL_TAG), "HTMLSprite") or nil
end

function M.tableOf(panel)
    return panels[panel].table
end

function M.lines(panel)
    local out = {}
    for _, line in ipairs(panels[panel].lines) do out[#out + 1] = line.speaker .. " " .. line.text end
    return out
end

-- How many lines the table holds (the newest ones) and how many came while scrolled up.
function M.shown(panel)
    return panels[panel].shown, panels[panel].unseen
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

local function createTable(state)
    local tv = MyTableView:create(CCSizeMake(M.WIDTH, M.VIEW_H))
    tv:setPosition(ccp(M.VIEW_X, M.VIEW_Y))
    -- Ahead of the panel's own touch handler, which keeps the moor from seeing the touch.
    tv:setTouchPriority(-2)
    tv:setVerticalFillOrder(kCCTableViewFillTopDown)
    tv:registerScriptHandler(function() return state.shown end, CCTableView.kNumberOfCellsInTableView)
    tv:registerScriptHandler(function(_, idx)
        local line = lineAt(state, idx)
        return M.WIDTH, line and heightOf(line) or M.ROW_H
    end, CCTableView.kTableCellSizeForIndex)
    local building
    local function setString(label, text)
        local line = building and building.markup == text and building or nil
        layOut(label, line and line.rows or rowsOfText("", text), tv:getViewRect())
    end
    tv:registerScriptHandler(function(view, idx)
        local line = lineAt(state, idx)
        local cell = view:dequeueCell()
        local label
        if cell then
            label = tolua.cast(cell:getChildByTag(M.LABEL_TAG), "HTMLSprite")
        else
            cell = CCTableViewCell:create()
            label = HTMLSprite:create()
            label:setFontName(config.uiFont)
            label:setFontSize(tostring(M.FONT_SIZE))
            label:setSize(CCSizeMake(M.WIDTH, 0))
            label:setSetStringHandler(setString)
            cell:addChild(label, 0, M.LABEL_TAG)
            state.cellsMade = state.cellsMade + 1
        end
        if line then
            line.markup = line.markup or markupOf(line) .. line.text
            label:setHtmlStr(line.markup)
            cell:setContentSize(CCSizeMake(M.WIDTH, heightOf(line)))
            label:setPosition(ccp(0, heightOf(line) - M.ROW_H / 2))
            building = line
            label:setString(line.markup)
            building = nil
        end
        return cell
    end, CCTableView.kTableCellSizeAtIndex)
    tv:registerScriptHandler(function()
        if state.unseen > 0 and atNewest(tv) then
            state.unseen = 0
            showMarker(state)
        end
    end, CCTableView.kTableViewScroll)
    tv:setDownHander(function() showOlder(state) end)
    return tv
end

function M.create(link)
    local panel = CCLayerColor:create(ccc4(12, 10, 24, 196), M.W, M.H)
    local state = { link = link, lines = {}, shown = 0, unseen = 0, next = 1, cellsMade = 0 }
    panels[panel] = state
    -- Touches on the panel are the chat's: a drag over it scrolls the lines, not the moor.
    panel:registerScriptTouchHandler(function(event, x, y)
        if event ~= "began" then return end
        local p = panel:convertToNodeSpace(ccp(x, y))
        return p.x >= 0 and p.y >= 0 and p.x <= M.W and p.y <= M.H and panel:isVisible()
    end, false, -1, true)
    panel:setTouchEnabled(true)

    state.table = createTable(state)
    panel:addChild(state.table, 1, M.TABLE_TAG)

    -- The marker: a tab at the bottom right of the lines; a tap on it goes to the newest.
    local newer = CCLabelTTF:create("", config.uiFont, 13)
    newer:setFontFillColor(ccc3(250, 212, 118), true)
    local item = CCMenuItemLabel:create(newer)
    item:registerScriptTapHandler(function()
        local tv = state.table
        tv:unscheduleAllSelectors()
        tv:setContentOffsetInDuration(ccp(0, newestOffset(tv)), 0.2)
    end)
    state.marker = CCLayerColor:create(ccc4(58, 46, 88, 235), M.MARKER_W, 18)
    state.marker:setPosition(ccp(M.VIEW_X + M.WIDTH - M.MARKER_W, M.VIEW_Y))
    local menu = CCMenu:createWithItem(item)
    menu:setPosition(ccp(M.MARKER_W / 2, 9))
    state.marker:addChild(menu, 1, M.MARKER_MENU_TAG)
    panel:addChild(state.marker, 3, M.NEWER_TAG)

    state.hint = CCLayerColor:create(ccc4(58, 46, 88, 235), 0, 18)
    local hintLabel = CCLabelTTF:create("", config.uiFont, 13)
    hintLabel:setFontFillColor(ccc3(250, 212, 118), true)
    state.hint:addChild(hintLabel, 1, M.HINT_LABEL_TAG)
    state.hint:setVisible(false)
    panel:addChild(state.hint, 3, M.HINT_TAG)

    local sayLabel = CCLabelTTF:create("Say", config.textFont, 20)
    sayLabel:setFontFillColor(ccc3(250, 212, 118), true)
    local say = CCMenuItemLabel:create(sayLabel)
    say:registerScriptTapHandler(function()
        M.say(panel, M.PHRASES[state.next])
        state.next = state.next % #M.PHRASES + 1
    end)
    local menu = CCMenu:createWithItem(say)
    menu:setPosition(ccp(M.W - 30, 18))
    panel:addChild(menu, 2, M.SAY_TAG)
    state.table:reloadData()
    showMarker(state)
    return panel
end

-- Rich-text cells made for the panel so far (they are reused as lines scroll by).
function M.cellsMade(panel)
    return panels[panel].cellsMade
end

return M

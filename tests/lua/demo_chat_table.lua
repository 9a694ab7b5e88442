-- The demo's chat history as a player meets it: lines said by a second client through the dev
-- server fill a table view of rich-text cells, the newest at the bottom; a fling glides back
-- through older lines, a fling past the oldest one on show brings older lines of the history in
-- (once per fling), the cells are reused, and a line that arrives while the player reads older
-- ones leaves them in place behind a "new lines" marker.
local t = require "testkit"

local map = require "app.map"
local chat = require "app.chat"

local demo = require "support.demo"
local _, port, httpPort = t.devserver()
demo.useServer(port, httpPort)

local function count(pattern)
    local n = 0
    for _, line in ipairs(t.log()) do
        if line:find(pattern) then n = n + 1 end
    end
    return n
end

-- Lines from the other client, waited for until the panel shows them all.
local function hear(other, panel, texts)
    local before = #chat.lines(panel)
    for _, text in ipairs(texts) do demo.say(other, text) end
    t.waitUntil(function() return #chat.lines(panel) >= before + #texts end, 600, "the lines relayed")
    t.step(1)
end

-- The world y of the bottom of line n's cell, or nil when the line is not on show.
local function bottomOf(panel, n)
    local label = chat.labelOf(panel, n)
    if not label then return nil end
    local cell = label:getParent()
    return cell:getParent():convertToWorldSpace(ccp(cell:getPositionX(), cell:getPositionY())).y
end

-- How many notices in the feed announce the speaker (the feed's first child is its menu).
local function noticesOf(speaker)
    local feed = CCDirector:sharedDirector():getRunningScene():getChildByTag(119891004)
    local children = feed and feed:getChildren()
    local n = 0
    for i = 1, (children and children:count() or 0) - 1 do
        local label = tolua.cast(children:objectAtIndex(i), "CCLabelTTF")
        if label:getString() == speaker .. " speaks on the moor" then n = n + 1 end
    end
    return n
end

local function viewRect(panel)
    return chat.tableOf(panel):getViewRect()
end

-- Whether line n shows a row inside the table's window.
local function onShow(panel, n)
    local y = bottomOf(panel, n)
    if not y then return false end
    local r = viewRect(panel)
    local top = y + chat.labelOf(panel, n):getParent():getContentSize().height
    return y < r:getMaxY() and top > r:getMinY()
end

-- A drag of `moves` frames of `dy` points each, starting at (x, y); a fast one is a fling.
local function fling(x, y, dy, moves)
    t.touch("began", 7, x, y)
    for i = 1, moves do
        t.step(1)
        t.touch("moved", 7, x, y + dy * i)
    end
    t.touch("ended", 7, x, y + dy * moves)
end

local function numbered(from, to)
    local texts = {}
    for i = from, to do texts[#texts + 1] = string.format("line %02d", i) end
    return texts
end

t.test("newest at the bottom; a fling shows older lines, past the oldest it brings more in once", function()
    local current = demo.enterMap()
    local panel = current.chat
    local other = demo.otherClient()
    local texts = numbered(1, 30)
    texts[27] = "line 27 is a long one that does not fit on one row of the panel and goes on below"
    hear(other, panel, texts)
    local n = #chat.lines(panel)
    t.eq(n, 30, "thirty lines heard")
    local speaker = chat.lines(panel)[n]:match("^(Wanderer %d+):")
    t.eq(noticesOf(speaker), 1, "a burst of lines is announced once in the notice feed")
    t.ok(chat.lines(panel)[n]:find("^Wanderer %d+: line 30$") ~= nil, "the newest last: " .. chat.lines(panel)[n])
    t.eq(chat.shown(panel), chat.PAGE, "the table holds the newest twenty")
    local view = viewRect(panel)
    t.ok(math.abs(bottomOf(panel, n) - view:getMinY()) < 0.5,
        string.format("the newest line sits at the bottom of the view: %.1f", bottomOf(panel, n)))
    local long = chat.labelOf(panel, 27):getParent():getContentSize().height
    t.ok(long >= 2 * chat.ROW_H, "a long line wraps onto a taller cell: " .. long)
    t.ok(not onShow(panel, n - 8), "older lines are above the view")
    -- The table finds the cell under a point whatever the heights of the rows before it.
    local tv = chat.tableOf(panel)
    local edge = bottomOf(panel, 27)
    for _, c in ipairs({ { edge + 3, 27 }, { math.min(edge + long, view:getMaxY()) - 3, 27 }, { edge - 3, 28 } }) do
        local cell = tv:cellForTouch(view:getMidX(), c[1])
        t.ok(cell ~= nil and cell == chat.labelOf(panel, c[2]):getParent(),
            string.format("the cell at y %.0f is line %d's", c[1], c[2]))
    end
    -- The newest line's text is drawn in the view: the speaker's colour left of its text.
    local found = 0
    for x = view:getMinX(), view:getMinX() + 60 do
        for y = view:getMinY() + 4, view:getMinY() + chat.ROW_H - 4 do
            local r, g, b = t.pixel(x, y)
            if math.abs(r - 0x9f) < 40 and math.abs(g - 0xd0) < 40 and b > 200 then found = found + 1 end
        end
    end
    t.ok(found > 5, "the speaker of the newest line shows at the bottom: " .. found .. " pixels")

    -- A gentle fling downwards: the content glides on to older lines and stays inside.
    local cx = view:getMidX()
    local world = current.world
    local wx, wy = world:getPositionX(), world:getPositionY()
    t.clearLog()
    fling(cx, view:getMaxY() - 10, -8, 5)
    t.step(120)
    t.ok(not onShow(panel, n), "the newest line has scrolled out")
    t.ok(onShow(panel, n - 9), "older lines show")
    t.eq(count("older lines shown"), 0, "a glide inside the list brings nothing in")
    t.eq(chat.shown(panel), chat.PAGE, "still twenty")

    -- A hard fling past the oldest line on show: the handler once, ten older lines above, the
    -- lines that were on show stay where they were.
    fling(cx, view:getMaxY() - 10, -25, 4)
    t.eq(count("older lines shown"), 0, "nothing while the finger drags")
    t.waitUntil(function() return count("older lines shown") > 0 end, 180, "the fling's end")
    local said, showing = chat.hintOf(panel)
    t.eq(said, "10 older lines", "the panel says what came in")
    t.eq(showing, true, "on a tab that shows for a moment")
    t.step(120)
    t.eq(select(2, chat.hintOf(panel)), false, "and then goes")
    t.eq(count("app.chat: 10 older lines shown"), 1, "the fling-end handler ran once")
    t.eq(chat.shown(panel), 30, "the whole history is in the table")
    t.ok(onShow(panel, n - 19), "the line that was the oldest on show is still in view")
    t.ok(not onShow(panel, 1), "the lines brought in are above it")

    -- Past the first line of the history there is nothing more to bring.
    fling(cx, view:getMaxY() - 10, -30, 4)
    t.step(60)
    fling(cx, view:getMaxY() - 10, -30, 4)
    t.step(180)
    t.ok(onShow(panel, 1), "the first line of the history shows")
    t.eq(count("older lines shown"), 1, "no more lines brought in")
    t.ok(count("app.chat: no older lines") >= 1, "the fling past the start says so")
    t.eq(chat.hintOf(panel), "the start of the chat", "on the panel too")

    -- Back to the newest through all thirty: the same few cells serve every line.
    for _ = 1, 4 do
        fling(cx, view:getMinY() + 10, 30, 4)
        t.step(120)
    end
    t.ok(onShow(panel, n), "the newest line again")
    local alive = tv:usedCellCount() + tv:freedCellCount()
    t.ok(chat.cellsMade(panel) <= 10, "cells made for 30 lines: " .. chat.cellsMade(panel))
    t.ok(alive <= 10, "cells alive: " .. alive)
    -- The panel keeps its touches: the moor did not pan and the hero did not walk.
    t.tap(cx, view:getMidY())
    t.step(1)
    t.eq(count("app.map: the hero"), 0, "no walk from the chat's touches")
    t.eq(world:getPositionX(), wx, "the moor stayed (x)")
    t.eq(world:getPositionY(), wy, "the moor stayed (y)")
end)

t.test("a line that arrives keeps the newest in view, or leaves the lines being read in place", function()
    local current = demo.enterMap()
    local panel = current.chat
    local other = demo.otherClient()
    hear(other, panel, numbered(1, 12))
    local view = viewRect(panel)
    local marker = panel:getChildByTag(chat.NEWER_TAG)
    t.eq(marker:isVisible(), false, "no marker at the newest line")
    hear(other, panel, { "line 13" })
    local n = #chat.lines(panel)
    t.ok(math.abs(bottomOf(panel, n) - view:getMinY()) < 0.5, "the new line shows at the bottom")
    t.eq(select(2, chat.shown(panel)), 0, "nothing unseen")

    -- Scrolled up by a slow drag: lines that arrive now do not move what is being read.
    fling(view:getMidX(), view:getMaxY() - 10, -3, 20)
    t.step(120)
    t.ok(not onShow(panel, n), "scrolled away from the newest")
    local reading = n - 4
    t.ok(onShow(panel, reading), "line " .. reading .. " is being read")
    local y = bottomOf(panel, reading)
    hear(other, panel, { "line 14" })
    t.ok(math.abs(bottomOf(panel, reading) - y) < 0.5, "it stays where it was")
    t.eq(marker:isVisible(), true, "a marker tells of the new line")
    local text = chat.markerItem(marker)
    hear(other, panel, { "line 15", "line 16" })
    t.ok(math.abs(bottomOf(panel, reading) - y) < 0.5, "and stays while more come")
    t.eq(select(2, chat.shown(panel)), 3, "three unseen")
    local label = tolua.cast(text:getLabel(), "CCLabelTTF")
    t.eq(label:getString(), "3 new lines", "the marker counts them")
    -- Tapping the marker goes to the newest line; the marker goes away.
    demo.tapNode(text)
    t.step(30)
    n = #chat.lines(panel)
    t.ok(math.abs(bottomOf(panel, n) - view:getMinY()) < 0.5, "the newest line at the bottom again")
    t.eq(marker:isVisible(), false, "the marker is gone")
    t.eq(select(2, chat.shown(panel)), 0, "nothing unseen")

    -- Scrolled up again, the player's own line brings the view to the newest.
    fling(view:getMidX(), view:getMaxY() - 10, -3, 20)
    t.step(120)
    hear(other, panel, { "line 17" })
    t.eq(marker:isVisible(), true, "scrolled up, a line is marked as new")
    demo.tapNode(demo.menuItem(panel, chat.SAY_TAG, 0))
    n = #chat.lines(panel)
    t.eq(chat.lines(panel)[n], "You: " .. chat.PHRASES[1], "our line is the newest")
    t.ok(math.abs(bottomOf(panel, n) - view:getMinY()) < 0.5, "and shows at the bottom")
    t.eq(marker:isVisible(), false, "nothing left unseen")
end)

t.test("a link opens only while its row shows in the table's window", function()
    local opened = {}
    local real = GameUtils.openURL
    GameUtils.openURL = function(_, url) opened[#opened + 1] = url; return true end
    local current = demo.enterMap()
    local panel = current.chat
    local other = demo.otherClient()
    local texts = { "<link href='http://127.0.0.1/tower'>the tower</link>\nis north of the pond" }
    for _, line in ipairs(numbered(2, 12)) do texts[#texts + 1] = line end
    hear(other, panel, texts)
    local tv = chat.tableOf(panel)
    local view = viewRect(panel)
    tv:setContentOffset(ccp(0, tv:minContainerOffset().y))
    local label = chat.labelOf(panel, 1)
    t.eq(label:getParent():getContentSize().height, 2 * chat.ROW_H, "the first line has two rows")
    local function linkPoint()
        local item = tolua.cast(label:getChildByTag(chat.LINK_MENU_TAG):getChildren():objectAtIndex(0), "CCNode")
        local box = item:boundingBox()
        return item:getParent():convertToWorldSpace(ccp(box:getMidX(), box:getMidY()))
    end
    -- The first line's second row at the top of the window, its link row just above it.
    local cell = label:getParent()
    local function putTopRowAt(y)
        local bottom = cell:getParent():convertToWorldSpace(ccp(0, cell:getPositionY())).y
        tv:setContentOffset(ccp(0, tv:getContentOffset().y + y - bottom))
        t.step(1)
    end
    for _, c in ipairs({
        -- where the cell's bottom goes, and whether a tap on the link opens it
        { view:getMaxY() - chat.ROW_H, false, "the link row above the window" },
        { view:getMaxY() - 2 * chat.ROW_H, true, "the link row inside the window" },
    }) do
        opened = {}
        putTopRowAt(c[1])
        t.eq(chat.labelOf(panel, 1), label, c[3] .. ": the line's cell is on show")
        local p = linkPoint()
        t.eq(p.y > view:getMaxY(), not c[2], c[3] .. string.format(": the link at %.0f", p.y))
        t.tap(p.x, p.y)
        t.eq(table.concat(opened, " "), c[2] and "http://127.0.0.1/tower" or "", c[3])
    end
    GameUtils.openURL = real
end)

t.test("a full history lets its oldest line go without moving the lines being read", function()
    local history, page = chat.HISTORY, chat.PAGE
    chat.HISTORY, chat.PAGE = 12, 5
    local panel = chat.create({ send = function() return true end })
    panel:setPosition(ccp(100, 100))
    CCDirector:sharedDirector():getRunningScene():addChild(panel)
    local function relay(text)
        local p = ProtocolPacket:new(); p:type(9); p:writeInt(4); p:writeString(text)
        chat.receive(panel, p)
        p:release()
    end
    for i = 1, 12 do relay(string.format("line %02d", i)) end
    t.eq(chat.shown(panel), 5, "at the newest the table keeps to the newest five")
    -- Flings past the oldest line on show bring the rest in.
    local view = viewRect(panel)
    for _ = 1, 3 do
        fling(view:getMidX(), view:getMaxY() - 10, -30, 4)
        t.step(150)
    end
    t.eq(chat.shown(panel), 12, "the whole history on show")
    t.ok(onShow(panel, 1), "at the start of the history")
    -- Three rows on, the first line is out of sight above the view.
    local tv = chat.tableOf(panel)
    tv:setContentOffset(ccp(0, tv:getContentOffset().y + 3 * chat.ROW_H))
    t.ok(not onShow(panel, 1) and onShow(panel, 5), "lines 05 and after are being read")
    local y = bottomOf(panel, 5)
    relay("line 13")
    local lines = chat.lines(panel)
    t.eq(#lines, 12, "the history stays at its size")
    t.eq(lines[1], "Wanderer 4: line 02", "its oldest line went")
    t.eq(chat.shown(panel), 12, "and its row")
    t.ok(math.abs(bottomOf(panel, 4) - y) < 0.5, "line 05 stays where it was read")
    -- Back at the newest, a line leaves the newest five in the table.
    tv:setContentOffset(ccp(0, 0))
    relay("line 14")
    t.eq(chat.shown(panel), 5, "the newest five again")
    t.ok(onShow(panel, 12), "the newest line is on show")
    t.ok(not onShow(panel, 7), "the ones before the newest five are not")
    chat.HISTORY, chat.PAGE = history, page
end)

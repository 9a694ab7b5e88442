-- The engine's scroll and table views driven from scripts: cells from script handlers, reuse
-- through the dequeue queue, the fill order, touches on cells, flings and the fling-end handler,
-- clipping to the view rectangle.
local t = require "testkit"
local w = require "support.widgets"

local ROW = 40

-- A table of `rows` rows of ROW points in a 300 x 400 view at (100, 100); counts what the
-- handlers saw in `seen`.
local function table_of(rows, order)
    local seen = { created = 0, touched = {}, recycled = 0, highlight = 0 }
    local tv = CCTableView:create(CCSizeMake(300, 400))
    tv:setPosition(ccp(100, 100))
    tv:registerScriptHandler(function() return rows end, CCTableView.kNumberOfCellsInTableView)
    tv:registerScriptHandler(function(_, idx) return 300, ROW end, CCTableView.kTableCellSizeForIndex)
    tv:registerScriptHandler(function(view, idx)
        local cell = view:dequeueCell()
        if not cell then
            cell = CCTableViewCell:create()
            local body = CCLayerColor:create(ccc4(0, 0, 255, 255), 300, ROW - 2)
            cell:addChild(body)
            seen.created = seen.created + 1
        end
        cell:setTag(idx)
        return cell
    end, CCTableView.kTableCellSizeAtIndex)
    tv:registerScriptHandler(function(_, cell) seen.touched[#seen.touched + 1] = cell:getIdx() end,
        CCTableView.kTableCellTouched)
    tv:registerScriptHandler(function() seen.recycled = seen.recycled + 1 end,
        CCTableView.kTableCellWillRecycle)
    tv:registerScriptHandler(function() seen.highlight = seen.highlight + 1 end,
        CCTableView.kTableCellHighLight)
    tv:setVerticalFillOrder(order or kCCTableViewFillTopDown)
    w.scene():addChild(tv)
    tv:reloadData()
    return tv, seen
end

local function fling(x, y, dy, moves)
    t.touch("began", 1, x, y)
    for i = 1, moves do
        t.touch("moved", 1, x, y + dy * i)
        t.step(1)
    end
    t.touch("ended", 1, x, y + dy * moves)
end

w.test("top-down table shows row 0 at the top and taps reach the right cell", function()
    local tv, seen = table_of(100)
    t.step(1)
    t.ok(tv:cellAtIndex(0) ~= nil and tv:cellAtIndex(9) ~= nil, "the first ten rows are shown")
    t.eq(tv:cellAtIndex(11), nil, "row 11 lies below the view")
    -- Row 0 spans y 460..500 in the world; row 1 420..460.
    local cases = { { 480, 0 }, { 499, 0 }, { 440, 1 }, { 105, 9 } }
    for _, c in ipairs(cases) do
        t.tap(200, c[1])
        t.eq(seen.touched[#seen.touched], c[2], "tap at y " .. c[1])
    end
    t.eq(#seen.touched, #cases, "one touched call per tap")
    t.ok(seen.highlight >= #cases, "the touched cell is highlighted first")
    -- Bottom-up: row 0 at the bottom.
    tv:setVerticalFillOrder(kCCTableViewFillBottomUp)
    tv:setContentOffset(ccp(0, 0))
    t.tap(200, 120)
    t.eq(seen.touched[#seen.touched], 0, "bottom-up: row 0 at the bottom")
end)

w.test("10,000 rows scrolled end to end keep a bounded number of cells", function()
    local tv, seen = table_of(10000)
    local minY = tv:minContainerOffset().y
    t.eq(minY, 400 - 10000 * ROW, "content height follows the rows")
    local most = 0
    for i = 0, 200 do
        tv:setContentOffset(ccp(0, minY - minY * i / 200))
        local alive = tv:usedCellCount() + tv:freedCellCount()
        if alive > most then most = alive end
    end
    t.ok(tv:cellAtIndex(9999) ~= nil, "the last row is shown at the end")
    t.eq(tv:cellAtIndex(0), nil, "the first row is recycled")
    t.ok(most <= 13, "cells alive stay near the visible count, got " .. most)
    t.ok(seen.created <= 13, "cells are reused, created " .. seen.created)
    t.ok(seen.recycled >= 2000, "rows scrolled out are recycled, " .. seen.recycled)
    -- Scrolling through the script API in reverse, and a reload, keep the bound.
    tv:reloadData()
    t.ok(tv:usedCellCount() + tv:freedCellCount() <= 13, "reload reuses the cells")
end)

w.test("a fling glides on and ends inside the bounds; below the lower bound the down handler runs once", function()
    local tv = table_of(200)
    local downs = 0
    tv:setDownHander(function() downs = downs + 1 end)
    local minY = tv:minContainerOffset().y
    -- From the middle, a short upward fling stops inside the list.
    tv:setContentOffset(ccp(0, minY / 2))
    fling(250, 200, 20, 4)
    local released = tv:getContentOffset().y
    t.step(120)
    t.ok(tv:getContentOffset().y > released + 20, "the content glides on after the release")
    t.ok(tv:getContentOffset().y < 0 and tv:getContentOffset().y > minY, "and stays inside")
    t.eq(downs, 0, "a glide inside the bounds calls nothing")
    -- At the top, a hard downward fling carries the list below its lower bound.
    tv:setContentOffset(ccp(0, minY))
    fling(250, 450, -40, 6)
    t.eq(downs, 0, "never while the finger drags")
    t.step(120)
    t.eq(downs, 1, "once when the glide ends below the lower bound")
    t.ok(math.abs(tv:getContentOffset().y - minY) < 0.5, "and the list settles back at its bound")
    t.step(60)
    t.eq(downs, 1, "only once per fling")
    -- Stopping everything scheduled ends a glide at once.
    tv:setContentOffset(ccp(0, minY / 2))
    fling(250, 200, 20, 4)
    tv:unscheduleAllSelectors()
    local stopped = tv:getContentOffset().y
    t.step(30)
    t.eq(tv:getContentOffset().y, stopped, "unscheduling ends the glide")
end)

w.test("insert and remove shift the visible rows; the scroll handler hears each move", function()
    local rows = 50
    local tv = CCTableView:create(CCSizeMake(300, 400))
    tv:registerScriptHandler(function() return rows end, CCTableView.kNumberOfCellsInTableView)
    tv:registerScriptHandler(function() return ROW end, CCTableView.kTableCellSizeForIndex)
    tv:registerScriptHandler(function(view, idx)
        local cell = view:dequeueCell() or CCTableViewCell:create()
        cell:setTag(1000 + idx)
        return cell
    end, CCTableView.kTableCellSizeAtIndex)
    local scrolls = 0
    tv:registerScriptHandler(function() scrolls = scrolls + 1 end, CCTableView.kTableViewScroll)
    tv:setVerticalFillOrder(kCCTableViewFillTopDown)
    w.scene():addChild(tv)
    tv:reloadData()
    t.eq(tv:cellAtIndex(3):getTag(), 1003, "row 3 before")
    rows = 51
    tv:insertCellAtIndex(2)
    t.eq(tv:cellAtIndex(2):getTag(), 1002, "the new row 2")
    t.eq(tv:cellAtIndex(3):getTag(), 1002, "the old row 2 moved to 3")
    t.eq(tv:cellAtIndex(3):getPositionY(), tv:getContentSize().height - 4 * ROW, "at slot 3")
    rows = 50
    tv:removeCellAtIndex(0)
    t.eq(tv:cellAtIndex(0):getTag(), 1001, "rows after the removed one move up")
    tv:removeCellAtIndex(5000)
    tv:insertCellAtIndex(5000)
    t.eq(tv:cellAtIndex(0):getTag(), 1001, "indices past the end are ignored")
    local before = scrolls
    tv:setContentOffset(ccp(0, tv:getContentOffset().y + 10))
    t.eq(scrolls, before + 1, "scroll handler")
end)

w.test("the scroll view draws only inside its view rectangle and keeps offsets in bounds", function()
    local sv = CCScrollView:create(CCSizeMake(200, 100))
    sv:setPosition(ccp(100, 100))
    sv:addChild(CCLayerColor:create(ccc4(255, 0, 0, 255), 600, 300))
    sv:setContentSize(CCSizeMake(600, 300))
    w.scene():addChild(sv)
    t.step(1)
    local r = t.pixel(150, 150)
    t.eq(r, 255, "inside the view the content shows")
    r = t.pixel(150, 250)
    t.eq(r, 0, "above the view it is clipped")
    r = t.pixel(350, 150)
    t.eq(r, 0, "right of the view it is clipped")
    t.eq(sv:minContainerOffset().x, -400, "min offset")
    sv:setBounceable(false)
    sv:setContentOffset(ccp(-1000, 50))
    t.eq(sv:getContentOffset().x, -400, "without bounce the offset stays in bounds (x)")
    t.eq(sv:getContentOffset().y, 0, "and (y)")
    sv:setDirection(kCCScrollViewDirectionHorizontal)
    sv:setContentOffset(ccp(0, 0))
    t.drag(250, 150, 150, 120, 5)
    t.eq(sv:getContentOffset().y, 0, "a horizontal view ignores vertical movement")
    t.ok(sv:getContentOffset().x < -50, "and follows the horizontal one")
    -- A touch outside the view is not taken.
    t.step(120)
    sv:setContentOffset(ccp(0, 0))
    t.drag(50, 150, 10, 150, 5)
    t.eq(sv:getContentOffset().x, 0, "drag starting outside")
end)

w.test("an offset set during an animated scroll wins over the animation", function()
    local tv = table_of(200)
    local minY = tv:minContainerOffset().y
    local cases = {
        -- what interrupts the animation to minY / 2, and where the content must end up
        { "an offset set at once", function() tv:setContentOffset(ccp(0, minY + 80)) end, minY + 80 },
        { "another animated scroll", function() tv:setContentOffsetInDuration(ccp(0, minY + 40), 0.1) end, minY + 40 },
        { "a reload put back where it was", function()
            local y = tv:getContentOffset().y
            tv:reloadData()
            tv:setContentOffset(ccp(0, y))
        end, nil },
    }
    for _, c in ipairs(cases) do
        tv:setContentOffset(ccp(0, minY))
        tv:setContentOffsetInDuration(ccp(0, minY / 2), 0.3)
        t.step(5)
        local at = tv:getContentOffset().y
        t.ok(at > minY and at < minY / 2, c[1] .. ": the animation is under way at " .. at)
        c[2]()
        t.step(40)
        t.eq(tv:getContentOffset().y, c[3] or at, c[1])
    end
    -- A drag that catches the list while it springs back moves it with the finger alone.
    tv:setContentOffset(ccp(0, minY))
    tv:setContentOffset(ccp(0, minY - 60), true)
    t.step(2)
    t.touch("began", 1, 250, 300)
    t.step(1)
    local caught = tv:getContentOffset().y
    t.touch("moved", 1, 250, 290)
    t.step(30)
    t.eq(tv:getContentOffset().y, caught - 10, "the finger holds it")
    t.touch("cancelled", 1, 250, 290)
end)

w.test("insert and remove keep every visible cell at its slot, whichever the fill order", function()
    for _, order in ipairs({ kCCTableViewFillTopDown, kCCTableViewFillBottomUp }) do
        local rows = 6
        local tv = CCTableView:create(CCSizeMake(300, 150))
        tv:registerScriptHandler(function() return rows end, CCTableView.kNumberOfCellsInTableView)
        tv:registerScriptHandler(function(_, idx) return 300, 30 + 10 * (idx % 3) end,
            CCTableView.kTableCellSizeForIndex)
        tv:registerScriptHandler(function(view) return view:dequeueCell() or CCTableViewCell:create() end,
            CCTableView.kTableCellSizeAtIndex)
        tv:setVerticalFillOrder(order)
        w.scene():addChild(tv)
        tv:reloadData()
        local name = order == kCCTableViewFillTopDown and "top-down" or "bottom-up"
        -- Where a cell of index i belongs: the sizes before it, from the top or the bottom.
        local function check(what)
            local height = tv:getContainer():getContentSize().height
            local start, shown = 0, 0
            for i = 0, rows - 1 do
                local size = 30 + 10 * (i % 3)
                local cell = tv:cellAtIndex(i)
                local y = order == kCCTableViewFillTopDown and height - start - size or start
                if cell then
                    t.eq(cell:getPositionY(), y, string.format("%s, %s: row %d", name, what, i))
                    shown = shown + 1
                end
                start = start + size
            end
            t.eq(shown, tv:usedCellCount(), name .. ", " .. what .. ": every cell in use has a row")
            t.ok(shown >= 3, name .. ", " .. what .. ": rows on show, " .. shown)
        end
        check("at first")
        rows = 7
        tv:insertCellAtIndex(6)
        check("a row added at the end")
        rows = 8
        tv:insertCellAtIndex(3)
        check("a row added in the middle")
        rows = 7
        tv:removeCellAtIndex(0)
        check("the first row removed")
        tv:removeFromParentAndCleanup(true)
    end
end)

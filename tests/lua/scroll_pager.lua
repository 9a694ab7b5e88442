-- The paged scroll view (thresholds, first and last page, delayed loading, the view's edges,
-- shown pages) and the table view's cell lookup under a point.
local t = require "testkit"
local w = require "support.widgets"

local PAGE = 300

-- A pager of three pages in a 300 x 200 view at (100, 100), threshold 100; `calls` collects
-- the handler's arguments.
local function pager(delayLoad)
    local calls = {}
    local pv = MyScrollView:create(1, 3, 100, PAGE)
    pv:setViewSize(CCSizeMake(PAGE, 200))
    pv:setContentSize(CCSizeMake(3 * PAGE, 200))
    pv:setDirection(kCCScrollViewDirectionHorizontal)
    pv:setPosition(ccp(100, 100))
    pv:setDelayLoad(delayLoad or false)
    pv:setCallback(function(...) calls[#calls + 1] = { ... } end)
    w.scene():addChild(pv)
    return pv, calls
end

local function swipe(x, dx)
    t.touch("began", 1, x, 200)
    t.touch("moved", 1, x + dx, 200)
    t.touch("ended", 1, x + dx, 200)
end

local function settled(pv)
    t.step(30)
    return pv:getContentOffset().x
end

w.test("drags past the threshold turn one page; up to it they spring back", function()
    -- start page, drag, expected page afterwards
    local cases = {
        { 1, -100, 1 }, { 1, -101, 2 }, { 2, 100, 2 }, { 2, 101, 1 },
        { 1, 250, 1 },  -- page 1: a drag to the right of any length springs back
        { 3, -250, 3 }, -- last page: a drag to the left springs back
        { 2, -250, 3 },
    }
    for _, c in ipairs(cases) do
        local pv, calls = pager()
        pv:setShowPage(c[1])
        swipe(c[2] < 0 and 390 or 110, c[2])
        local name = "page " .. c[1] .. ", drag " .. c[2]
        t.eq(settled(pv), (1 - c[3]) * PAGE, name)
        if c[3] ~= c[1] then
            t.eq(#calls, 1, name .. ": one handler call")
            t.eq(#calls[1], 2, name .. ": two numbers without delayLoad")
            t.eq(calls[1][1], c[3], name .. ": the new page")
            t.eq(calls[1][2], 3, name .. ": the page count")
        else
            t.eq(#calls, 0, name .. ": a spring-back calls nothing")
        end
        pv:removeFromParentAndCleanup(true)
    end
end)

w.test("with delayLoad a turn leaves the content for the handler, given the step", function()
    local pv, calls = pager(true)
    swipe(390, -150)
    t.eq(#calls, 1, "one call")
    t.eq(calls[1][1], 2, "page")
    t.eq(calls[1][2], 3, "count")
    t.eq(calls[1][3], 1, "step +1")
    t.eq(settled(pv), -150, "the content stays where the finger left it")
    pv:setShowPageInDuration(2)
    t.eq(#calls, 2, "setShowPageInDuration calls the handler")
    t.eq(settled(pv), -PAGE, "and scrolls to the page")
    swipe(110, 150)
    t.eq(calls[3][3], -1, "step -1 back")
    -- A spring-back still scrolls, even with delayLoad.
    pv:setShowPage(1)
    swipe(390, -60)
    t.eq(settled(pv), 0, "spring back")
    t.eq(#calls, 3, "without a call")
end)

w.test("the view takes touches on its edges, not beyond; a tap decides nothing", function()
    local pv, calls = pager()
    swipe(400.5, -150)
    t.eq(#calls, 0, "a drag starting right of the view is not taken")
    swipe(400, -150)
    t.eq(#calls, 1, "one starting on its right edge is")
    t.tap(250, 200)
    t.step(30)
    t.eq(#calls, 1, "a tap turns nothing")
    t.eq(pv:getContentOffset().x, -PAGE, "and leaves the page where it is")
end)

w.test("setShowPage jumps silently; setShowPageInDuration scrolls in 0.3 s and always calls", function()
    local pv, calls = pager()
    pv:setShowPage(3)
    t.eq(pv:getContentOffset().x, -2 * PAGE, "at once")
    t.eq(#calls, 0, "no call")
    pv:setShowPageInDuration(2)
    t.eq(#calls, 1, "called")
    t.step(9)
    local mid = pv:getContentOffset().x
    t.ok(mid > -2 * PAGE and mid < -PAGE, "still moving after 0.15 s: " .. mid)
    t.step(10)
    t.eq(pv:getContentOffset().x, -PAGE, "there after 0.3 s")
    pv:setShowPageInDuration(2)
    t.eq(#calls, 2, "called even when the page does not change")
    t.eq(calls[2][1], 2, "with the page")
    -- adjustScrollView runs the same decision as a drag; it also stops a glide.
    pv:adjustScrollView(-101.9)
    t.eq(settled(pv), -2 * PAGE, "adjustScrollView(-101.9) turns the page")
    pv:adjustScrollView(100.9)
    t.eq(settled(pv), -2 * PAGE, "100.9 truncates to 100: no turn")
end)

w.test("MyTableView finds the visible cell under a point, nil outside every cell", function()
    local tv = MyTableView:create(CCSizeMake(200, 200))
    tv:setPosition(ccp(100, 100))
    tv:registerScriptHandler(function() return 3 end, CCTableView.kNumberOfCellsInTableView)
    tv:registerScriptHandler(function() return 200, 50 end, CCTableView.kTableCellSizeForIndex)
    tv:registerScriptHandler(function(view)
        return view:dequeueCell() or CCTableViewCell:create()
    end, CCTableView.kTableCellSizeAtIndex)
    tv:setVerticalFillOrder(kCCTableViewFillTopDown)
    w.scene():addChild(tv)
    tv:reloadData()
    -- Three rows of 50 fill the top 150 points of the view: y 150..300 in the world.
    local cases = { { 150, 290, 0 }, { 150, 250.5, 0 }, { 150, 240, 1 }, { 150, 160, 2 } }
    for _, c in ipairs(cases) do
        local cell = tv:cellForTouch(c[1], c[2])
        t.ok(cell ~= nil, "a cell at y " .. c[2])
        if cell then t.eq(cell:getIdx(), c[3], "row at y " .. c[2]) end
    end
    t.eq(tv:cellForTouch(150, 120), nil, "below the last row")
    t.eq(tv:cellForTouch(150, 420), nil, "far above the table")
    t.eq(tv:cellForTouch(350, 290), nil, "beside the table at the height of row 0")
    -- Bottom-up: row 0 at the bottom of the content.
    tv:setVerticalFillOrder(kCCTableViewFillBottomUp)
    t.eq(tv:cellForTouch(150, 160):getIdx(), 0, "bottom-up row 0")
end)

-- Menu layouts of list and pager screens: items in rows of given counts (columns) and in
-- columns of given counts (rows); counts that do not match the items change nothing.
local t = require "testkit"
local w = require "support.widgets"

local function menu_of(n, width, height)
    local menu = CCMenu:create()
    for i = 1, n do
        local item = CCMenuItem:create()
        item:setContentSize(CCSizeMake(width, height))
        menu:addChild(item)
    end
    w.scene():addChild(menu)
    return menu
end

local function counts(...)
    local a = CCArray:create()
    for _, n in ipairs({ ... }) do a:addObject(CCInteger:create(n)) end
    return a
end

local function positions(menu)
    local out = {}
    local children = menu:getChildren()
    for i = 0, children:count() - 1 do
        local p = tolua.cast(children:objectAtIndex(i), "CCNode"):getPosition()
        out[#out + 1] = { p.x, p.y }
    end
    return out
end

local function same(actual, expected, what)
    t.eq(#actual, #expected, what .. ": count")
    for i, e in ipairs(expected) do
        t.ok(math.abs(actual[i][1] - e[1]) < 1e-3 and math.abs(actual[i][2] - e[2]) < 1e-3,
            what .. " item " .. i .. ": " .. actual[i][1] .. "," .. actual[i][2])
    end
end

w.test("rows of 2 and 3 across the window, columns of 3 and 1 up it", function()
    local menu = menu_of(5, 80, 40)
    menu:alignItemsInColumnsWithArray(counts(2, 3))
    -- Two rows of 40 with 5 between: centres at +22.5 and -22.5; x at thirds and quarters.
    same(positions(menu), { { -160, 22.5 }, { 160, 22.5 }, { -240, -22.5 }, { 0, -22.5 }, { 240, -22.5 } },
        "columns")
    local wide = menu_of(4, 80, 40)
    wide:alignItemsInRowsWithArray(counts(3, 1))
    -- Two columns of 80 with 5 between: centres at -42.5 and +42.5; y at quarters and half.
    same(positions(wide), { { -42.5, 160 }, { -42.5, 0 }, { -42.5, -160 }, { 42.5, 0 } }, "rows")
end)

w.test("counts that do not add up to the items leave them and log", function()
    local menu = menu_of(3, 80, 40)
    menu:alignItemsHorizontallyWithPadding(10)
    local before = positions(menu)
    t.clearLog()
    menu:alignItemsInColumnsWithArray(counts(2, 2))
    menu:alignItemsInRowsWithArray(counts(0, 3))
    same(positions(menu), before, "unchanged")
    local log = table.concat(t.log(), "\n")
    t.ok(log:find("do not match", 1, true) ~= nil, "a mismatch is logged")
    t.ok(log:find("counts of 1 or more", 1, true) ~= nil, "a zero count is logged")
end)

-- The forms of the engine's calls that scripts written from C++ code use: argument lists for
-- sequences, spawns, menus and arrays, number keys of dictionaries and polygons whose corners
-- are a Lua table, in the running client.
local t = require "testkit"

local director = CCDirector:sharedDirector()

local function scene()
    return director:getRunningScene()
end

-- The error text of a call that must fail.
local function refusal(f, ...)
    local ok, err = pcall(f, ...)
    t.ok(not ok, "refused")
    return tostring(err)
end

local function has(text, part)
    t.ok(string.find(text, part, 1, true), "'" .. part .. "' in: " .. text)
end

t.test("a sequence from an argument list runs its actions in order", function()
    local node = CCNode:create()
    scene():addChild(node)
    local seen = {}
    local function mark(name)
        return CCCallFunc:create(function()
            seen[#seen + 1] = string.format("%s@%d,%d", name, node:getPositionX(), node:getPositionY())
        end)
    end
    local seq = CCSequence:create(CCMoveTo:create(0.1, ccp(30, 0)), mark("right"),
        CCMoveTo:create(0.1, ccp(30, 40)), mark("up"),
        CCCallFuncN:create(function(n) seen[#seen + 1] = n == node and "node" or "other" end))
    t.ok(seq ~= nil, "built")
    t.ok(math.abs(seq:getDuration() - 0.2) < 1e-4, "durations add up: " .. seq:getDuration())
    node:runAction(seq)
    t.step(5)
    t.eq(#seen, 0, "nothing called before the first move ends")
    t.waitUntil(function() return #seen == 3 end, 30, "three calls")
    t.eq(table.concat(seen, " "), "right@30,0 up@30,40 node", "in order, each after its move")
    t.eq(node:numberOfRunningActions(), 0, "done")
end)

t.test("a spawn from an argument list runs its actions together", function()
    local node = CCNode:create()
    scene():addChild(node)
    local spawn = CCSpawn:create(CCMoveTo:create(0.5, ccp(50, 0)), CCScaleTo:create(0.25, 2),
        CCRotateTo:create(0.5, 90))
    t.ok(math.abs(spawn:getDuration() - 0.5) < 1e-4, "as long as the longest")
    node:runAction(spawn)
    t.step(16)
    t.eq(node:getScale(), 2, "the short one has ended")
    t.ok(node:getPositionX() > 10 and node:getPositionX() < 45, "the move half way")
    t.ok(node:getRotation() > 20 and node:getRotation() < 80, "the turn half way")
    t.step(16)
    t.eq(node:getPositionX(), 50, "all at their ends")
    t.eq(node:getRotation(), 90, "turned")
end)

t.test("a menu from an argument list shows and taps each item", function()
    local taps = {}
    local items = {}
    for i = 1, 3 do
        local item = CCMenuItem:create()
        item:setContentSize(CCSizeMake(100, 40))
        item:registerScriptTapHandler(function() taps[#taps + 1] = i end)
        items[i] = item
    end
    local menu = CCMenu:create(items[1], items[2], items[3])
    t.eq(menu:getChildrenCount(), 3, "three items")
    menu:alignItemsVertically()
    scene():addChild(menu)
    local size = director:getWinSize()
    t.step(1)
    -- aligned top down around the menu's centre, the middle of the window
    t.tap(size.width / 2, size.height / 2 + 40)
    t.tap(size.width / 2, size.height / 2 - 40)
    t.eq(table.concat(taps, ","), "1,3", "the first and the last item tapped")
end)

t.test("a toggle from an argument list switches through its items in order", function()
    local a, b, c = CCMenuItem:create(), CCMenuItem:create(), CCMenuItem:create()
    local toggle = CCMenuItemToggle:create(a, b, c)
    t.eq(toggle:getSubItems():count(), 3, "three items")
    t.ok(toggle:selectedItem() == a, "the first shown")
    toggle:activate()
    t.ok(toggle:selectedItem() == b, "then the second")
    toggle:activate()
    toggle:activate()
    t.ok(toggle:selectedItem() == a, "and round again")
    t.eq(CCMenuItemToggle:create(a):getSubItems():count(), 1, "a single item as declared")
end)

t.test("an array from an argument list keeps its objects in order", function()
    local a, b, c = CCString:create("a"), CCString:create("b"), CCString:create("c")
    local arr = CCArray:create(a, b, c)
    t.eq(arr:count(), 3, "three objects")
    local text = ""
    for i = 0, 2 do
        text = text .. tolua.cast(arr:objectAtIndex(i), "CCString"):getCString()
    end
    t.eq(text, "abc", "in order")
    t.eq(CCArray:create():count(), 0, "no arguments: an empty array")
    t.eq(CCArray:create(a, b, nil, nil):count(), 2, "nils at the end close the list")
    t.eq(CCSequence:create(arr), nil, "an array of strings makes no sequence")
end)

t.test("the declared forms still take arrays and pairs", function()
    local arr = CCArray:create()
    arr:addObject(CCDelayTime:create(0.1))
    arr:addObject(CCDelayTime:create(0.2))
    t.ok(math.abs(CCSequence:create(arr):getDuration() - 0.3) < 1e-4, "a sequence of an array")
    t.ok(math.abs(CCSpawn:create(arr):getDuration() - 0.2) < 1e-4, "a spawn of an array")
    t.ok(CCSequence:createWithTwoActions(CCDelayTime:create(1), CCDelayTime:create(1)) ~= nil, "a pair")
    t.eq(CCMenu:create():getChildrenCount(), 0, "an empty menu")
    t.eq(CCMenu:createWithArray(CCArray:createWithObject(CCMenuItem:create())):getChildrenCount(), 1,
        "a menu of an array")
    t.ok(math.abs(CCSequence:create(CCDelayTime:create(0.5)):getDuration() - 0.5) < 1e-4,
        "a single action")
end)

t.test("a nil inside an argument list or a wrong entry is refused with the argument named", function()
    local d = CCDelayTime:create(1)
    local cases = {
        { function() return CCSequence:create(d, nil, d) end, "argument #3 is nil and entries follow it" },
        { function() return CCSpawn:create(d, d, nil, d) end, "argument #4 is nil and entries follow it" },
        { function() return CCMenu:create(CCMenuItem:create(), 5) end, "argument #3 is 'number'; 'CCMenuItem' expected" },
        { function() return CCSequence:create(d, CCNode:create()) end, "argument #3 is 'CCNode'; 'CCFiniteTimeAction' expected" },
        { function() return CCArray:create(d, nil, d) end, "argument #3 is nil and entries follow it" },
        -- a first argument that is no entry goes to the declared form and its message
        { function() return CCSequence:create(5) end, "argument #2 is 'number'; 'CCArray' expected" },
    }
    for i, case in ipairs(cases) do
        local ok, err = pcall(case[1])
        t.ok(not ok, "case " .. i .. " refused")
        has(tostring(err), case[2])
    end
    t.ok(CCSequence:create(d, d, nil) ~= nil, "a nil at the end is the list's end")
end)

t.test("a dictionary with number keys finds, lists and drops its entries", function()
    local d = CCDictionary:create()
    d:setObject(CCString:create("seven"), 7)
    d:setObject(CCInteger:create(11), 1)
    d:setObject(CCString:create("again"), 7)
    t.eq(d:count(), 2, "a key set twice is replaced")
    t.eq(tolua.cast(d:objectForKey(7), "CCString"):getCString(), "again", "found by number")
    t.eq(d:valueForKey(1):getCString(), "11", "a value as text")
    t.eq(d:objectForKey(2), nil, "nothing for a missing key")
    local keys = d:allKeys()
    t.eq(keys:count(), 2, "two keys")
    t.eq(tolua.cast(keys:objectAtIndex(0), "CCInteger"):getValue(), 7, "numbers in insertion order")
    t.eq(tolua.cast(keys:objectAtIndex(1), "CCInteger"):getValue(), 1, "the second")
    d:removeObjectForKey(7)
    t.eq(d:count(), 1, "dropped by number")
    t.eq(d:objectForKey(7), nil, "gone")
    d:setObject(CCString:create("minus"), -3)
    t.eq(tolua.cast(d:objectForKey(-3), "CCString"):getCString(), "minus", "a negative key")
end)

t.test("a number key and a numeric string are different keys, and one dictionary takes one kind", function()
    local named = CCDictionary:create()
    named:setObject(CCString:create("by name"), "7")
    t.eq(tolua.cast(named:objectForKey("7"), "CCString"):getCString(), "by name", "the string key")
    t.clearLog()
    t.eq(named:objectForKey(7), nil, "no number key in a dictionary of names")
    has(table.concat(t.log(), "\n"), "this dictionary does not use integer as key.")
    t.eq(tolua.cast(named:allKeys():objectAtIndex(0), "CCString"):getCString(), "7", "its key stays a string")

    local numbered = CCDictionary:create()
    numbered:setObject(CCString:create("one"), 1)
    t.clearLog()
    numbered:setObject(CCString:create("two"), "2")
    has(table.concat(t.log(), "\n"), "this dictionary does not use string as key.")
    t.eq(numbered:count(), 1, "the string key is not added")
    t.eq(numbered:objectForKey("1"), nil, "nor found")

    local cases = { 1.5, 2 ^ 40, -(2 ^ 40), 0 / 0 }
    for _, key in ipairs(cases) do
        local err = refusal(function() numbered:setObject(CCString:create("x"), key) end)
        has(err, "a whole number within 32 bits expected as a key")
    end
    t.eq(numbered:count(), 1, "nothing added by a refused key")
end)

t.test("a draw node fills and outlines a polygon given as a table of points", function()
    local d = CCDrawNode:create()
    local corners = { ccp(100, 100), { x = 200, y = 100 }, ccp(200, 200), { x = 100, y = 200 } }
    d:drawPolygon(corners, #corners, ccc4f(0, 1, 0, 1), 3, ccc4f(1, 0, 0, 1))
    scene():addChild(d)
    t.step(1)
    local r, g, b = t.pixel(150, 150)
    t.ok(r < 5 and g > 250 and b < 5, "green inside: " .. r .. "," .. g .. "," .. b)
    r, g, b = t.pixel(200, 150)
    t.ok(r > 250 and g < 5 and b < 5, "red on the border: " .. r .. "," .. g .. "," .. b)
    r, g, b = t.pixel(250, 150)
    t.ok(r < 5 and g < 5 and b < 5, "nothing outside")

    d:clear()
    d:drawPolygon(corners, 3, ccc4f(0, 0, 1, 1), 0, ccc4f(0, 0, 0, 0))
    t.step(1)
    r, g, b = t.pixel(180, 130)
    t.ok(b > 250 and r < 5, "the first three corners: a triangle: " .. r .. "," .. g .. "," .. b)
    r, g, b = t.pixel(120, 180)
    t.ok(b < 5, "the fourth corner left out: " .. r .. "," .. g .. "," .. b)
end)

t.test("a polygon table that does not hold what the call says is refused", function()
    local d = CCDrawNode:create()
    local fill, border = ccc4f(0, 1, 0, 1), ccc4f(1, 0, 0, 1)
    local square = { ccp(0, 0), ccp(10, 0), ccp(10, 10), ccp(0, 10) }
    local cases = {
        { { square, 5, fill, 1, border }, "argument #3 is 5" },
        { { square, -1, fill, 1, border }, "argument #3 is -1" },
        { { square, 2.5, fill, 1, border }, "argument #3 is 2.5" },
        { { { ccp(0, 0), "corner", ccp(1, 1) }, 3, fill, 1, border }, "has no point at 2" },
        { { { ccp(0, 0), { x = 1 }, ccp(1, 1) }, 3, fill, 1, border }, "has no point at 2" },
        { { square, 4, "green", 1, border }, "argument #4 is no 'ccColor4F'" },
        { { square, 4, fill, 1 }, "argument #6 is wrong" },
    }
    for i, case in ipairs(cases) do
        local ok, err = pcall(function() d:drawPolygon(unpack(case[1])) end)
        t.ok(not ok, "case " .. i .. " refused")
        has(tostring(err), case[2])
    end
    scene():addChild(d)
    t.step(1)
    local r, g = t.pixel(5, 5)
    t.ok(r < 5 and g < 5, "nothing drawn by a refused call: " .. r .. "," .. g)
end)

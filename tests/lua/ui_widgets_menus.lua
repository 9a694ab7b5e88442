-- The game's menus: the 10-point tap-cancel rule, view rectangles, priorities and swallowing,
-- the radio rule, the click sound and the growing item.
local t = require "testkit"
local w = require "support.widgets"

local scene = w.scene

-- An 80 x 80 item centred at (x, y) that counts its taps into `taps[name]`.
local taps = {}
local function item(name, x, y)
    local it = CCMenuItem:create()
    it:setContentSize(CCSizeMake(80, 80))
    it:setPosition(ccp(x, y))
    it:registerScriptTapHandler(function() taps[name] = (taps[name] or 0) + 1 end)
    return it
end

local function place(menu, ...)
    for _, it in ipairs({ ... }) do menu:addChild(it) end
    menu:setPosition(ccp(0, 0))
    scene():addChild(menu)
    return menu
end

local function reset() taps = {} end

local function drag(x, y, dx, dy)
    t.touch("began", 1, x, y)
    t.touch("moved", 1, x + dx, y + dy)
    t.touch("ended", 1, x + dx, y + dy)
end

local classes = {
    { "MyMenu", function() return MyMenu:create() end },
    { "CCMenuPass", function() return CCMenuPass:create() end },
    { "MyMenuWithContent", function() return MyMenuWithContent:create() end },
    { "CCMenuRadioPass", function() return CCMenuRadioPass:create() end },
    { "CCMenuRadio", function() return CCMenuRadio:create() end },
}

w.test("a move of exactly 10 points still taps, 10.5 points cancels", function()
    for _, c in ipairs(classes) do
        reset()
        local menu = place(c[2](), item("a", 300, 300))
        local cases = { { 10, 0, 1 }, { 0, -10, 1 }, { 10.5, 0, 0 }, { 0, -10.5, 0 }, { 7, 10.5, 0 } }
        for _, k in ipairs(cases) do
            local before = taps.a or 0
            drag(300, 300, k[1], k[2])
            t.eq((taps.a or 0) - before, k[3], c[1] .. " moved " .. k[1] .. "," .. k[2])
        end
        drag(300, 300, 30, 0)
        t.touch("began", 1, 300, 300)
        t.touch("moved", 1, 330, 300)
        t.touch("moved", 1, 300, 300)
        t.touch("ended", 1, 300, 300)
        t.eq(taps.a or 0, 2, c[1] .. ": coming back after a drag does not tap")
        t.tap(300, 300)
        t.eq(taps.a or 0, 3, c[1] .. ": the next touch taps again")
        menu:removeFromParentAndCleanup(true)
    end
end)

w.test("MyMenu: setIsMoved from a script cancels the next tap", function()
    reset()
    local menu = place(MyMenu:create(), item("a", 300, 300))
    t.touch("began", 1, 300, 300)
    t.eq(menu:getOnSelectItem() ~= nil, true, "the tracked item")
    menu:setIsMoved(true)
    t.eq(menu:getIsMoved(), true, "read back")
    t.touch("ended", 1, 300, 300)
    t.eq(taps.a, nil, "no tap")
    t.eq(menu:getIsMoved(), false, "reset by the touch end")
end)

w.test("view rectangles: edges per class, zero sizes disable the test", function()
    -- the item spans 260..340; the window begins at x = 300
    local function rectMenu(make, set)
        return function(rect)
            local m = make()
            if rect then set(m, rect) end
            return m
        end
    end
    local viewMenus = {
        { "MyMenuNotPass", true, rectMenu(function() return MyMenuNotPass:create() end,
            function(m, r) m:setViewRect(r) end) },
        { "CCMenuPass", true, rectMenu(function() return CCMenuPass:create() end,
            function(m, r) m:setViewRect(r) end) },
        { "CCMenuRadioPass", true, rectMenu(function() return CCMenuRadioPass:create() end,
            function(m, r) m:setViewRect(r) end) },
        { "MyRadioMenu", true, rectMenu(function() return MyRadioMenu:create() end,
            function(m, r) m:setViewRect(r) end) },
        { "MyMenuWithContent", false, rectMenu(function() return MyMenuWithContent:create() end,
            function(m, r)
                m:setViewPosition(ccp(r.origin.x, r.origin.y))
                m:setViewContent(CCSizeMake(r.size.width, r.size.height))
            end) },
    }
    for _, v in ipairs(viewMenus) do
        local name, edgeIn, make = v[1], v[2], v[3]
        local cases = {
            { CCRectMake(300, 200, 100, 200), 300, 300, edgeIn and 1 or 0, "on the left edge" },
            { CCRectMake(300, 200, 100, 200), 310, 300, 1, "inside" },
            { CCRectMake(300, 200, 100, 200), 290, 300, 0, "outside" },
            { CCRectMake(250, 200, 100, 120), 320, 320, edgeIn and 1 or 0, "on the top edge" },
            { CCRectMake(250, 200, 100, 120), 320, 320.5, 0, "just above the top edge" },
            { CCRectMake(300, 200, 0, 200), 270, 300, 1, "zero width tests nothing" },
            { CCRectMake(300, 200, 100, 0), 270, 300, 1, "zero height tests nothing" },
        }
        for _, k in ipairs(cases) do
            reset()
            local menu = place(make(k[1]), item("a", 300, 300))
            t.tap(k[2], k[3])
            t.eq(taps.a or 0, k[4], name .. " " .. k[5])
            menu:removeFromParentAndCleanup(true)
        end
    end
end)

w.test("a refused touch neither highlights nor plays a sound", function()
    reset()
    local it = item("a", 300, 300)
    local menu = place(MyMenuNotPass:create(), it)
    menu:setViewRect(CCRectMake(0, 0, 100, 100))
    local before = #t.sounds()
    t.touch("began", 1, 300, 300)
    t.eq(it:isSelected(), false, "not highlighted")
    t.eq(#t.sounds(), before, "no sound")
    t.touch("ended", 1, 300, 300)
end)

w.test("non-swallowing menus share the touch with a layer under them; swallowing ones keep it", function()
    local cases = {
        { "MyMenu", function() return MyMenu:create() end, true },
        { "CCMenuPass", function() return CCMenuPass:create() end, true },
        { "CCMenuRadioPass", function() return CCMenuRadioPass:create() end, true },
        { "CCMenuRadio", function() return CCMenuRadio:create() end, false },
        { "MyMenuNotPass", function() return MyMenuNotPass:create() end, false },
        { "MyRadioMenu", function() return MyRadioMenu:create() end, false },
        { "MyMenuWithContent by default", function() return MyMenuWithContent:create() end, true },
        { "MyMenuWithContent swallowing off at -200", function()
            local m = MyMenuWithContent:create(); m:setDelagteAndSwal(-200, false); return m end, true },
        { "MyMenuWithContent swallowing at -200", function()
            local m = MyMenuWithContent:create(); m:setDelagteAndSwal(-200, true); return m end, false },
    }
    for _, c in ipairs(cases) do
        reset()
        local layer = CCLayer:create()
        local seen = 0
        -- priority 5: after every menu (0 or lower)
        layer:registerScriptTouchHandler(function(e) if e == "began" then seen = seen + 1 end; return true end,
            false, 5, false)
        layer:setTouchEnabled(true)
        scene():addChild(layer)
        local menu = place(c[2](), item("a", 300, 300))
        t.tap(300, 300)
        t.eq(taps.a or 0, 1, c[1] .. " taps")
        t.eq(seen == 1, c[3], c[1] .. ": the layer sees the touch")
        menu:removeFromParentAndCleanup(true)
        layer:removeFromParentAndCleanup(true)
    end
end)

w.test("radio menus keep their choice; drags leave it alone", function()
    for _, make in ipairs({ function() return CCMenuRadioPass:create() end,
                            function() return CCMenuRadio:create() end }) do
        reset()
        local a, b, c = item("a", 100, 300), item("b", 300, 300), item("c", 500, 300)
        local menu = place(make(), a, b, c)
        t.tap(100, 300)
        t.ok(a:isSelected() and not b:isSelected(), "A chosen and stays selected")
        t.tap(300, 300)
        t.ok(b:isSelected() and not a:isSelected(), "B chosen, A unselected")
        t.eq(taps.a, 1, "A tapped once") ; t.eq(taps.b, 1, "B tapped once")
        drag(500, 300, 20, 0)
        t.ok(not c:isSelected() and b:isSelected(), "a drag from C leaves C unselected and B chosen")
        t.eq(taps.c, nil, "C not activated")
        drag(300, 300, 0, 30)
        t.ok(b:isSelected(), "a drag from the chosen item leaves it selected")
        t.touch("began", 1, 500, 300)
        t.touch("moved", 1, 300, 300)
        t.ok(c:isSelected() and b:isSelected(), "the highlight does not follow the finger")
        t.touch("ended", 1, 300, 300)
        t.ok(not c:isSelected(), "and is dropped at the end")
        t.touch("began", 1, 100, 300)
        t.touch("cancelled", 1, 100, 300)
        t.ok(not a:isSelected(), "a cancelled touch unselects its item")
        menu:cleanSelectedItem()
        t.ok(not b:isSelected(), "cleanSelectedItem unselects the choice")
        menu:setItemSelected(c)
        t.ok(c:isSelected(), "setItemSelected")
        menu:setItemSelected(nil)
        t.ok(c:isSelected(), "nil does nothing")
        local foreign = item("x", 0, 0)
        menu:setItemSelected(foreign)
        t.ok(not foreign:isSelected() and c:isSelected(), "an item of another menu is ignored")
        menu:removeChild(c, true)
        t.tap(100, 300)
        t.ok(a:isSelected(), "a removed choice is forgotten, the next tap still chooses")
        menu:removeFromParentAndCleanup(true)
    end
end)

w.test("a tapped item removed by its own handler leaves no choice behind", function()
    reset()
    local menu = CCMenuRadioPass:create()
    local a = item("a", 100, 300)
    a:registerScriptTapHandler(function() menu:removeChild(a, true) end)
    local b = item("b", 300, 300)
    place(menu, a, b)
    t.tap(100, 300)
    t.tap(300, 300)
    t.ok(b:isSelected(), "the next tap chooses normally")
end)

w.test("MyRadioMenu: setOnSelectItem, resetMenu and the tracked item", function()
    reset()
    local a, b = item("a", 100, 300), item("b", 300, 300)
    local menu = place(MyRadioMenu:create(), a, b)
    menu:setOnSelectItem(a)
    t.ok(a:isSelected(), "A selected")
    menu:setOnSelectItem(a)
    t.ok(a:isSelected(), "the same item again does nothing")
    menu:setOnSelectItem(b)
    t.ok(b:isSelected() and not a:isSelected(), "B replaces A")
    menu:setOnSelectItem(nil)
    t.ok(b:isSelected(), "nil does nothing")
    t.touch("began", 1, 100, 300)
    t.ok(menu:getOnSelectItem() == a, "the tracked item while pressed")
    t.touch("ended", 1, 100, 300)
    t.eq(taps.a, 1, "the engine menu's tap")
    menu:resetMenu()
    t.ok(menu:getOnSelectItem() == nil, "reset forgets the tracked item")
    t.ok(b:isSelected(), "without changing any look")
    menu:setOnSelectItem(a)
    t.ok(b:isSelected() and a:isSelected(), "after a reset the old choice is not unselected")
end)

w.test("MyMenuWithContent logs its view width", function()
    local menu = place(MyMenuWithContent:create(), item("a", 300, 300))
    t.clearLog()
    menu:setViewContent(CCSizeMake(120.5, 50))
    t.tap(300, 300)
    local lines = table.concat(t.log(), "\n")
    t.ok(lines:find("this CRadioMenu ... 120.500000", 1, true) ~= nil, lines)
    t.ok(lines:find("this->viewSize.width : 120.500000", 1, true) ~= nil, lines)
end)

w.test("items play their effect at touch-began; an empty effect is silent", function()
    reset()
    local a, b = item("a", 100, 300), item("b", 300, 300)
    b:setEffect("")
    place(CCMenuPass:create(), a, b)
    local before = #t.sounds()
    t.touch("began", 1, 100, 300)
    local sounds = t.sounds()
    t.eq(sounds[#sounds], "Sound/UI001.mp3", "the default sound at touch-began")
    t.touch("ended", 1, 100, 300)
    t.tap(300, 300)
    t.eq(#t.sounds(), before + 1, "the silent item played nothing")
end)

w.test("CCMenuItemWithScale grows to 1.2 while pressed and never compounds", function()
    local function sprite() local s = CCSprite:create(); s:setContentSize(CCSizeMake(60, 40)); return s end
    local it = CCMenuItemWithScale:create(sprite(), sprite())
    t.eq(it:getContentSize().width, 60, "the normal image's size")
    it:setPosition(ccp(480, 320))
    local n = 0
    it:registerScriptTapHandler(function() n = n + 1 end)
    place(MyMenu:create(), it)
    t.touch("began", 1, 480, 320)
    t.step(12)
    t.ok(math.abs(it:getScale() - 1.2) < 1e-3, "pressed: " .. it:getScale())
    t.touch("ended", 1, 480, 320)
    t.eq(n, 1, "activated")
    t.eq(it:getScale(), 1, "activation snaps back to the resting scale")
    for _ = 1, 3 do
        t.touch("began", 1, 480, 320)
        t.step(2)
        t.touch("cancelled", 1, 480, 320)
        t.step(1)
    end
    t.touch("began", 1, 480, 320)
    t.step(12)
    t.ok(math.abs(it:getScale() - 1.2) < 1e-3, "quick presses do not compound: " .. it:getScale())
    t.touch("ended", 1, 480, 320)
    it:setScale(2)
    t.touch("began", 1, 480, 320)
    t.step(12)
    t.ok(math.abs(it:getScale() - 2.4) < 1e-3, "grows from a script-set scale: " .. it:getScale())
    t.touch("ended", 1, 480, 320)
    local three = CCMenuItemWithScale:create(sprite(), sprite(), sprite())
    t.ok(three:getDisabledImage() ~= nil, "with a disabled image")
end)

w.test("menus from arrays and items, in order", function()
    local arr = CCArray:create()
    local a, b = item("a", 0, 0), item("b", 0, 0)
    arr:addObject(a) ; arr:addObject(b)
    for _, cls in ipairs({ CCMenuPass, CCMenuRadioPass, CCMenuRadio }) do
        local m = cls:createWithArray(arr)
        t.eq(m:getChildrenCount(), 2, "two items")
        t.ok(m:getChildren():objectAtIndex(0) == a, "in order")
        local one = cls:createWithItem(item("c", 0, 0))
        t.eq(one:getChildrenCount(), 1, "one item")
        t.eq(cls:createWithItem(nil):getChildrenCount(), 0, "nil gives an empty menu")
        m:removeAllChildrenWithCleanup(true)
    end
end)

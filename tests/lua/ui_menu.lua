-- A scene with a menu and a touch layer built from the scripts, tapped through the test kit.
local t = require "testkit"

local director = CCDirector:sharedDirector()

local function itemAt(x, y, w, h)
    local item = CCMenuItem:create()
    item:setContentSize(CCSizeMake(w, h))
    item:setPosition(ccp(x, y))
    return item
end

local function menuWith(item)
    local menu = CCMenu:createWithItem(item)
    menu:setPosition(ccp(0, 0))
    director:getRunningScene():addChild(menu)
    return menu
end

t.test("a tap on an item runs its handler and plays the click sound", function()
    local item = itemAt(200, 200, 80, 40)
    local taps = 0
    item:registerScriptTapHandler(function() taps = taps + 1 end)
    menuWith(item)
    t.tap(210, 205)
    t.eq(taps, 1, "taps")
    local sounds = t.sounds()
    t.eq(#sounds, 1, "sounds played")
    t.eq(sounds[1], "Sound/UI001.mp3", "the default click sound")
end)

t.test("a touch that leaves the item before lifting does not activate it", function()
    local item = itemAt(200, 200, 80, 40)
    local taps = 0
    item:registerScriptTapHandler(function() taps = taps + 1 end)
    menuWith(item)
    t.drag(200, 200, 600, 500, 5)
    t.eq(taps, 0, "taps after a drag away")
    t.tap(200, 200)
    t.eq(taps, 1, "a plain tap still works")
end)

t.test("disabled items ignore touches and setEffect changes the sound", function()
    local item = itemAt(300, 300, 60, 60)
    local taps = 0
    item:registerScriptTapHandler(function() taps = taps + 1 end)
    menuWith(item)
    local before = #t.sounds()  -- the sounds of the earlier tests of this file
    item:setEnabled(false)
    t.tap(300, 300)
    t.eq(taps, 0, "disabled")
    t.eq(#t.sounds(), before, "no sound for a disabled item")
    item:setEnabled(true)
    item:setEffect("coin.wav")
    t.tap(300, 300)
    t.eq(taps, 1, "enabled again")
    local sounds = t.sounds()
    t.eq(#sounds, before + 1, "one more sound")
    t.eq(sounds[#sounds], "Sound/coin.wav", "the item's own sound")
    item:setEffect("")
    t.tap(300, 300)
    t.eq(taps, 2, "a silent item still works")
    t.eq(#t.sounds(), before + 1, "and plays nothing")
end)

t.test("a layer's script touch handler sees touches the menu does not take", function()
    local item = itemAt(100, 100, 50, 50)
    item:registerScriptTapHandler(function() end)
    menuWith(item)
    local seen = {}
    local layer = CCLayer:create()
    layer:registerScriptTouchHandler(function(event, x, y)
        seen[#seen + 1] = event .. "@" .. math.floor(x) .. "," .. math.floor(y)
        return true
    end, false, 0, true)
    layer:setTouchEnabled(true)
    director:getRunningScene():addChild(layer)
    t.tap(100, 100)   -- the menu (priority -128) swallows it
    t.tap(500, 400)
    t.eq(table.concat(seen, " "), "began@500,400 ended@500,400", "layer events")
end)

t.test("a label item zooms while pressed unless its zoom is off", function()
    local label = CCLabelTTF:create("Start", "Arial", 32)
    t.ok(label ~= nil, "label made")
    local item = CCMenuItemLabel:create(label)
    item:setPosition(ccp(480, 320))
    local taps = 0
    item:registerScriptTapHandler(function() taps = taps + 1 end)
    menuWith(item)
    t.touch("began", 1, 480, 320)
    t.step(12)
    t.ok(math.abs(item:getScale() - 1.2) < 1e-3, "pressed scale " .. item:getScale())
    t.touch("ended", 1, 480, 320)
    t.step(1)
    t.eq(taps, 1, "activated")
    t.eq(item:getScale(), 1, "back to its resting scale")
    item:setScaleEnabled(false)
    t.touch("began", 1, 480, 320)
    t.step(12)
    t.eq(item:getScale(), 1, "no zoom when disabled")
    t.touch("ended", 1, 480, 320)
    t.eq(taps, 2, "still activates")
end)

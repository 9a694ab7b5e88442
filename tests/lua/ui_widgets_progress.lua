-- Busy overlays: open, close and replace cases, touch blocking, the spinner and the texts.
local t = require "testkit"
local w = require "support.widgets"

local scene = w.scene

-- A layer under everything that counts the touches it begins.
local function touchCounter()
    local layer = CCLayer:create()
    local counter = { n = 0 }
    layer:registerScriptTouchHandler(function(e)
        if e == "began" then counter.n = counter.n + 1 end
        return true
    end, false, -1000000, true)
    layer:setTouchEnabled(true)
    scene():addChild(layer)
    return counter
end

-- The overlay's children: the veil (holding the spinner), then the label.
local function labelOf(overlay)
    local children = overlay:getChildren()
    t.eq(children:count(), 2, "veil and label")
    return tolua.cast(children:objectAtIndex(1), "CCLabelTTF")
end

local function test(name, fn)
    w.test(name, function()
        MyProgress:closeProgress()
        fn()
        MyProgress:closeProgress()
    end)
end

test("open blocks every touch, close lets them through again", function()
    local counter = touchCounter()
    MyProgress:openProgress()
    t.eq(MyProgress.isOpen, true, "isOpen")
    local overlay = MyProgress:getProgress()
    t.ok(overlay ~= nil and overlay:getTag() == 9999 and overlay:getZOrder() == 9999, "tag and z 9999")
    t.tap(480, 320)
    t.tap(5, 5)
    t.eq(counter.n, 0, "blocked, even ahead of a priority -1000000 handler")
    MyProgress:closeProgress()
    t.eq(MyProgress.isOpen, false, "closed")
    t.ok(MyProgress:getProgress() == nil, "removed")
    t.tap(480, 320)
    t.eq(counter.n, 1, "touches arrive again")
end)

test("two opens and one close leave no overlay", function()
    MyProgress:openProgress()
    MyProgress:openProgress(scene())
    local count = scene():getChildrenCount()
    MyProgress:closeProgress()
    t.ok(MyProgress:getProgress() == nil, "no overlay")
    t.eq(scene():getChildrenCount(), count - 1, "exactly one was added")
end)

test("a replaced scene keeps isOpen set until closeProgress", function()
    MyProgress:openProgress()
    CCDirector:sharedDirector():replaceScene(CCScene:create())
    t.step(1)
    t.eq(MyProgress.isOpen, true, "still open")
    MyProgress:openProgress()
    t.ok(MyProgress:getProgress() == nil, "the next open shows nothing")
    MyProgress:closeProgress()
    MyProgress:openProgress()
    t.ok(MyProgress:getProgress() ~= nil, "after a close it shows again")
end)

test("another child with tag 9999 blocks the overlay and is kept by close", function()
    local other = CCNode:create()
    scene():addChild(other, 0, 9999)
    MyProgress:openProgress()
    t.eq(MyProgress.isOpen, true, "isOpen set")
    t.ok(MyProgress:getProgress() == nil, "that child is no overlay")
    MyProgress:closeProgress()
    t.eq(MyProgress.isOpen, false, "closed")
    t.ok(scene():getChildByTag(9999) == other, "the other node stays")
end)

test("veil, spinner frames at 0.07 s and the label", function()
    MyProgress:openProgress()
    t.step(1)
    local r, g, b = t.pixel(5, 5)
    t.ok(math.abs(r - 25) <= 2 and r == g and g == b, "a faint grey veil: " .. r .. "," .. g .. "," .. b)
    r, g, b = t.pixel(480, 320)
    t.eq(r, 0, "the first spinner frame in the middle")
    t.eq(g, 200, "spinner green")
    t.step(5)  -- 0.1 s in
    r = t.pixel(480, 320)
    t.eq(r, 20, "the second frame after 0.07 s")
    t.step(39) -- 0.75 s in: the eleventh frame
    r = t.pixel(480, 320)
    t.eq(r, 200, "the eleventh frame")
    local label = labelOf(MyProgress:getProgress())
    t.eq(label:getFontSize(), 18, "label size")
    t.eq(label:getPositionY(), 320 - 60, "60 points under the centre")
    MyProgress:getProgress():setText("Connecting")
    t.eq(label:getString(), "Connecting", "one text")
    MyProgress:getProgress():setText("Connecting", "")
    t.eq(label:getString(), "Connecting ", "an empty second text leaves a trailing space")
    MyProgress:getProgress():setText("Loading", "3/4")
    t.eq(label:getString(), "Loading 3/4", "joined by one space")
end)

test("new builds an unattached overlay; isOpen takes booleans only", function()
    local overlay = MyProgress:new()
    t.ok(overlay:getParent() == nil, "not attached")
    t.ok(labelOf(overlay) ~= nil, "complete")
    overlay:delete()
    local ok, err = pcall(function() MyProgress.isOpen = "yes" end)
    t.ok(not ok and err:find("invalid type in variable assignment.", 1, true) ~= nil, tostring(err))
    t.ok(err:find("'boolean' expected", 1, true) ~= nil, err)
    MyProgress.isOpen = true
    MyProgress:openProgress()
    t.ok(MyProgress:getProgress() == nil, "a script-set flag also holds openProgress back")
end)

test("a part overlay blocks only its area, from the node's truncated position", function()
    local counter = touchCounter()
    local panel = CCNode:create()
    panel:setContentSize(CCSizeMake(300, 200))
    panel:setPosition(ccp(100.7, 200.9))
    scene():addChild(panel)
    MyPartProgress:openProgress(panel, CCSizeMake(50, 40))
    local overlay = MyPartProgress:getProgress(panel)
    t.ok(overlay ~= nil and overlay:getZOrder() == 9999, "on the node")
    MyPartProgress:openProgress(panel, CCSizeMake(500, 500))
    t.eq(panel:getChildrenCount(), 1, "one overlay per node")
    local cases = {
        { 100, 200, true }, { 150, 240, true }, { 125, 220, true },
        { 99.5, 220, false }, { 150.5, 220, false }, { 125, 240.5, false }, { 400, 400, false },
    }
    for _, c in ipairs(cases) do
        local before = counter.n
        t.tap(c[1], c[2])
        t.eq(counter.n == before, c[3], "blocked at " .. c[1] .. "," .. c[2])
    end
    MyPartProgress:closeProgress(panel)
    t.ok(MyPartProgress:getProgress(panel) == nil, "closed")
    MyPartProgress:closeProgress(nil)
    t.ok(MyPartProgress:getProgress(nil) == nil, "nil node")

    MyPartProgress:openProgress(panel, CCSizeMake(0, 0))
    local before = counter.n
    t.tap(100, 200)
    t.eq(counter.n, before, "a zero size blocks the node's position itself")
    t.tap(101, 200)
    t.eq(counter.n, before + 1, "and nothing else")
end)

test("a part overlay from new has no area until one is set", function()
    local counter = touchCounter()
    local panel = CCNode:create()
    panel:setContentSize(CCSizeMake(300, 200))
    panel:setPosition(ccp(100, 200))
    scene():addChild(panel)
    local overlay = MyPartProgress:new(panel)
    panel:addChild(overlay, 9999, 9999)
    overlay:release()
    t.tap(150, 250)
    t.eq(counter.n, 1, "passes")
    t.tap(100, 200)
    t.eq(counter.n, 1, "only the node's position is blocked")
    t.ok(MyPartProgress:getProgress(panel) == overlay, "found by its tag")
    overlay:setText("a", "b")
    t.eq(labelOf(overlay):getString(), "a b", "texts")
end)

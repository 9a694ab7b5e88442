-- The clipping and pan-zoom layers: a scaled scissor layer, nesting inside a scroll view, pan
-- bounds raising the scale, clamping, rubber damping and recovery, the frame edges, and a
-- pinch about the fingers' centre.
local t = require "testkit"
local w = require "support.widgets"

local function red(x, y)
    local r, g = t.pixel(x, y)
    return r > 200 and g < 50
end

w.test("a scissor layer scaled by 2 clips to twice its rectangle", function()
    local clip = CCScissorLayer:create(50, 50, 100, 60)
    clip:addChild(CCLayerColor:create(ccc4(255, 0, 0, 255), 2000, 2000))
    clip:setScale(2)
    w.scene():addChild(clip)
    t.step(1)
    -- The box is (100, 100) to (300, 220).
    local cases = { { 101, 101, true }, { 299, 219, true }, { 99, 150, false }, { 301, 150, false },
        { 150, 99, false }, { 150, 221, false } }
    for _, c in ipairs(cases) do
        t.eq(red(c[1], c[2]), c[3], "pixel " .. c[1] .. "," .. c[2])
    end
    clip:setRect(0, 0, 10, 10)
    t.step(1)
    t.ok(red(19, 19) and not red(21, 21), "setRect replaces the rectangle")
end)

w.test("inside a scroll view the scissor layer clips within it and gives its box back", function()
    local sv = CCScrollView:create(CCSizeMake(200, 100))
    sv:setPosition(ccp(100, 100))
    local clip = CCScissorLayer:create(0, 0, 960, 640)
    clip:addChild(CCLayerColor:create(ccc4(255, 0, 0, 255), 960, 640))
    sv:addChild(clip)
    -- Drawn after the scissor layer: must still be clipped to the scroll view.
    sv:addChild(CCLayerColor:create(ccc4(0, 255, 0, 255), 960, 640), 1)
    w.scene():addChild(sv)
    t.step(1)
    local _, g = t.pixel(500, 400)
    t.eq(g, 0, "nothing drawn outside the scroll view")
    _, g = t.pixel(150, 150)
    t.eq(g, 255, "the later child inside the view")
end)

-- A 400 x 300 pan-zoom layer (anchor at its centre) in the scene.
local function panzoom()
    local pz = CCLayerPanZoom:create()
    pz:setContentSize(CCSizeMake(400, 300))
    pz:setPosition(ccp(480, 320))
    w.scene():addChild(pz)
    return pz
end

w.test("pan bounds raise the scale to cover them; drags stop exactly at the edges", function()
    local pz = panzoom()
    t.eq(pz:getScale(), 1, "the scale starts at the node's own")
    pz:setPanBoundsRect(CCRectMake(0, 0, 800, 300))
    t.ok(pz:getScale() >= 2, "bounds twice the width: scale " .. pz:getScale())
    t.eq(pz:minPossibleScale(), 2, "the smallest covering scale")
    t.drag(400, 300, 900, 300, 5)
    t.eq(pz:getPositionX(), 400, "dragged right: the left edge stops at the bounds")
    t.eq(pz:leftEdgeDistance(), 0, "no gap on the left")
    t.drag(600, 300, 0, 300, 5)
    t.eq(pz:getPositionX(), 400, "dragged left: the right edge stops at the bounds")
    t.eq(pz:rightEdgeDistance(), 0, "no gap on the right")
    pz:setMaxScale(1.5)
    t.eq(pz:getScale(), 1.5, "a lower maximum lowers the scale")
end)

w.test("with a rubber ratio of 0.5 a drag past an edge moves half as far and recovers", function()
    local pz = panzoom()
    pz:setPanBoundsRect(CCRectMake(0, 0, 400, 300))
    t.eq(pz:getPositionX(), 200, "clamped into the bounds")
    pz:setRubberEffectRatio(0.5)
    t.eq(pz:rubberEffectRatio(), 0.5, "ratio")
    t.touch("began", 1, 300, 150)
    t.touch("moved", 1, 340, 150)
    t.eq(pz:getPositionX(), 220, "40 points of finger move the layer 20")
    t.eq(pz:leftEdgeDistance(), 20, "a gap opens on the left")
    t.touch("ended", 1, 340, 150)
    t.step(14)
    t.eq(pz:getPositionX(), 200, "back at the edge within the recovery time")
    t.eq(pz:leftEdgeDistance(), 0, "no gap left")
end)

w.test("two fingers zoom about their centre; below the covering scale it is clamped", function()
    local pz = panzoom()
    -- The layer point under the fingers' centre (450, 300) must stay under it.
    local under = pz:convertToNodeSpace(ccp(450, 300))
    t.touch("began", 1, 400, 300)
    t.touch("began", 2, 500, 300)
    local moves = { { 1, 380, 300 }, { 2, 520, 300 }, { 1, 350, 300 }, { 2, 550, 300 } }
    for _, m in ipairs(moves) do
        t.touch("moved", m[1], m[2], m[3])
    end
    t.ok(math.abs(pz:getScale() - 2) < 1e-4, "twice the distance, twice the scale: " .. pz:getScale())
    local p = pz:convertToWorldSpace(under)
    t.ok(math.abs(p.x - 450) < 0.01 and math.abs(p.y - 300) < 0.01,
        "the point under the fingers stays: " .. p.x .. "," .. p.y)
    t.touch("ended", 1, 350, 300)
    t.touch("ended", 2, 550, 300)
    -- With bounds needing scale 2, pinching in does not go below it.
    pz:setPanBoundsRect(CCRectMake(0, 0, 800, 600))
    t.touch("began", 1, 400, 300)
    t.touch("began", 2, 600, 300)
    t.touch("moved", 2, 500, 300)
    t.eq(pz:getScale(), 2, "clamped at once to the covering scale")
    t.touch("ended", 1, 400, 300)
    t.touch("ended", 2, 500, 300)
end)

w.test("frame edges and edge speeds", function()
    local pz = panzoom()
    pz:setPanBoundsRect(CCRectMake(0, 0, 800, 600))
    local cases = {
        { 10, 10, kCCLayerPanZoomFrameEdgeBottomLeft }, { 10, 590, kCCLayerPanZoomFrameEdgeTopLeft },
        { 790, 10, kCCLayerPanZoomFrameEdgeBottomRight }, { 790, 590, kCCLayerPanZoomFrameEdgeTopRight },
        { 100, 300, kCCLayerPanZoomFrameEdgeLeft }, { 400, 500, kCCLayerPanZoomFrameEdgeTop },
        { 700, 300, kCCLayerPanZoomFrameEdgeRight }, { 400, 100, kCCLayerPanZoomFrameEdgeBottom },
        { 400, 300, kCCLayerPanZoomFrameEdgeNone }, { 100.5, 300, kCCLayerPanZoomFrameEdgeNone },
    }
    for _, c in ipairs(cases) do
        t.eq(pz:frameEdgeWithPoint(ccp(c[1], c[2])), c[3], "edge of " .. c[1] .. "," .. c[2])
    end
    t.eq(kCCLayerPanZoomFrameEdgeBottomLeft, 6, "bottom-left is 6")
    t.eq(pz:horSpeedWithPosition(ccp(50, 300)), 100 + 900 * 0.5, "left zone speed")
    t.eq(pz:vertSpeedWithPosition(ccp(400, 550)), -(100 + 900 * 0.5), "top zone speed")
    t.eq(pz:horSpeedWithPosition(ccp(400, 300)), 0, "no speed outside the zones")
end)

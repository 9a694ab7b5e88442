-- The director's statistics labels (setDisplayStats): drawn at the bottom left over the scene,
-- three rows (draw calls on top, seconds per frame, frames per second); the draw-call row
-- follows what the scene draws; switched off, nothing is drawn there.
local t = require "testkit"

local director = CCDirector:sharedDirector()

-- The bright pixels of a band of rows at the bottom left, as one text.
local function signature(y0, y1)
    local marks = {}
    for y = y0, y1 do
        for x = 0, 60 do
            local r, g, b = t.pixel(x, y)
            marks[#marks + 1] = (r + g + b > 300) and "#" or "."
        end
    end
    return table.concat(marks)
end

local function lit(s) return select(2, s:gsub("#", "")) end

t.test("the labels show at the bottom left and go away when switched off", function()
    t.eq(director:isDisplayStats(), false, "off by default")
    t.step(2)
    t.eq(lit(signature(0, 60)), 0, "nothing drawn there without the labels")
    director:setDisplayStats(true)
    t.step(12)
    t.ok(lit(signature(0, 18)) > 10, "the frames-per-second row is drawn")
    t.ok(lit(signature(42, 60)) > 5, "the draw-call row is drawn")
    director:setDisplayStats(false)
    t.step(2)
    t.eq(lit(signature(0, 60)), 0, "gone when switched off")
end)

t.test("the draw-call row changes with what the scene draws; the rate row does not", function()
    director:setDisplayStats(true)
    t.step(40)  -- the rate is measured over half a second
    local draws, rate = signature(42, 60), signature(0, 18)
    local scene = director:getRunningScene()
    for i = 1, 12 do
        local layer = CCLayerColor:create(ccc4(0, 0, 80, 255), 10, 10)
        layer:setPosition(300 + i * 12, 300)
        scene:addChild(layer)
    end
    t.step(40)
    t.ok(signature(42, 60) ~= draws, "twelve more draw calls show")
    t.ok(signature(0, 18) == rate, "60 frames a second either way")
    director:setDisplayStats(false)
end)

-- Scenes of one colour and the colour names the transition tests probe for.
local t = require "testkit"
local scenes = {}

-- A scene filled with one colour.
function scenes.filled(r, g, b)
    local s = CCScene:create()
    s:addChild(CCLayerColor:create(ccc4(r, g, b, 255)))
    return s
end

-- "red", "blue" or "black" for the pixel of the last frame at x, y, else its "r,g,b".
function scenes.colourAt(x, y)
    local r, g, b = t.pixel(x, y)
    if r > 200 and g < 50 and b < 50 then return "red" end
    if b > 200 and r < 50 and g < 50 then return "blue" end
    if r < 30 and g < 30 and b < 30 then return "black" end
    return string.format("%d,%d,%d", r, g, b)
end

return scenes

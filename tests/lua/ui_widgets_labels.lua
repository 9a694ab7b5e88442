-- Labels with outline and shadow from the game's text definition: margins, pixels, the
-- content-scale rule, bad alignments, and the definition types' script variables.
local t = require "testkit"
local w = require "support.widgets"

local scene = w.scene

local function definition(size)
    local d = FontDefinition:new_local()
    d.m_fontName = "fonts/DejaVu Sans.ttf"
    d.m_fontSize = size or 32
    return d
end

-- Counts the pixels of the label's bounding box, on its middle row and column, that pass `is`.
local function countPixels(label, is)
    local s = label:getContentSize()
    local x0, y0 = label:getPositionX() - s.width / 2, label:getPositionY() - s.height / 2
    local n = 0
    for x = math.floor(x0), math.ceil(x0 + s.width) do
        if is(t.pixel(x, y0 + s.height / 2)) then n = n + 1 end
    end
    for y = math.floor(y0), math.ceil(y0 + s.height) do
        if is(t.pixel(x0 + s.width / 2, y)) then n = n + 1 end
    end
    return n
end

local function show(label, x, y)
    label:setPosition(ccp(x, y))
    scene():addChild(label)
    t.step(1)
end

w.test("a stroke of 1.5 adds margins of 2 points on each side, a shadow its offset", function()
    local plain = CCLabelTTFShader:create("Brightmoor", definition())
    local stroked = definition()
    stroked.m_stroke.m_strokeEnabled = true
    stroked.m_stroke.m_strokeSize = 1.5
    local s = CCLabelTTFShader:create("Brightmoor", stroked):getContentSize()
    local p = plain:getContentSize()
    t.eq(s.width - p.width, 4, "width margins")
    t.eq(s.height - p.height, 4, "height margins")
    local shadowed = definition()
    shadowed.m_shadow.m_shadowEnabled = true
    shadowed.m_shadow.m_shadowOffset = CCSizeMake(5, -3)
    shadowed.m_shadow.m_shadowOpacity = 1
    local sh = CCLabelTTFShader:create("Brightmoor", shadowed):getContentSize()
    t.eq(sh.width - p.width, 10, "shadow x margins")
    t.eq(sh.height - p.height, 6, "shadow y margins")
    shadowed.m_stroke.m_strokeEnabled = true
    shadowed.m_stroke.m_strokeSize = 4
    local both = CCLabelTTFShader:create("Brightmoor", shadowed):getContentSize()
    t.eq(both.width - p.width, 10, "the larger of offset and stroke (x)")
    t.eq(both.height - p.height, 8, "the larger of offset and stroke (y)")
    local plainEngine = CCLabelTTF:create("Brightmoor", "fonts/DejaVu Sans.ttf", 32)
    t.ok(plainEngine:getContentSize().height == p.height, "the same text block as the engine label")
end)

w.test("outline, fill and shadow colours reach the pixels", function()
    local d = definition(48)
    d.m_fontFillColor = ccc3(255, 255, 255)
    local plain = CCLabelTTFShader:create("HMH", d)
    show(plain, 240, 450)
    local function red(r, g, b) return r > 150 and g < 90 and b < 90 end
    local function blue(r, g, b) return b > 150 and r < 90 and g < 90 end
    local function white(r, g, b) return r > 200 and g > 200 and b > 200 end
    t.ok(countPixels(plain, white) > 0, "white fill")
    t.eq(countPixels(plain, red), 0, "no outline without a stroke")

    d.m_stroke.m_strokeEnabled = true
    d.m_stroke.m_strokeColor = ccc3(255, 0, 0)
    d.m_stroke.m_strokeSize = 3
    local stroked = CCLabelTTFShader:create("HMH", d)
    show(stroked, 720, 450)
    t.ok(countPixels(stroked, red) > 0, "a red outline")
    t.ok(countPixels(stroked, white) > 0, "over the white fill")

    local s = definition(48)
    s.m_shadow.m_shadowEnabled = true
    s.m_shadow.m_shadowOffset = CCSizeMake(6, -6)
    s.m_shadow.m_shadowOpacity = 1
    s.m_shadow.m_shadowColor = ccc3(0, 0, 255)
    local shadowed = CCLabelTTFShader:create("HMH", s)
    show(shadowed, 480, 200)
    t.ok(countPixels(shadowed, blue) > 0, "a blue shadow")
    t.ok(countPixels(shadowed, white) > 0, "and the fill")
end)

w.test("sizes are scaled by the content scale factor before the margins are rounded", function()
    local director = CCDirector:sharedDirector()
    local d = definition(20)
    local plain1 = CCLabelTTFShader:create("Scale", d):getContentSize()
    d.m_stroke.m_strokeEnabled = true
    d.m_stroke.m_strokeSize = 1.5
    local stroked1 = CCLabelTTFShader:create("Scale", d):getContentSize()
    director:setContentScaleFactor(2)
    local stroked2 = CCLabelTTFShader:create("Scale", d):getContentSize()
    d.m_stroke.m_strokeEnabled = false
    local plain2 = CCLabelTTFShader:create("Scale", d):getContentSize()
    director:setContentScaleFactor(1)
    t.eq(stroked1.width - plain1.width, 4, "scale 1: ceil(1.5) = 2 points a side")
    t.eq(stroked2.width - plain2.width, 3, "scale 2: ceil(3) = 3 pixels, 1.5 points a side")
    t.ok(math.abs(plain2.width - plain1.width) <= 1, "the text keeps its size in points")
end)

w.test("an alignment out of range gives no texture; the valid ones all draw", function()
    for h = 0, 2 do
        for v = 0, 2 do
            local d = definition(20)
            d.m_alignment, d.m_vertAlignment = h, v
            d.m_dimensions = CCSizeMake(200, 80)
            local label = CCLabelTTFShader:create("Aligned", d)
            t.eq(label:getContentSize().width, 200, "the dimensions' width")
        end
    end
    for _, bad in ipairs({ { 0, 3 }, { 0, -1 }, { 5, 0 } }) do
        local d = definition(20)
        d.m_alignment, d.m_vertAlignment = bad[1], bad[2]
        local label = CCLabelTTFShader:create("Broken", d)
        t.ok(label ~= nil, "still a label")
        t.eq(label:getContentSize().width, 0, "no texture for " .. bad[1] .. "/" .. bad[2])
        label:setString("again")
        t.eq(label:getContentSize().height, 0, "nor after a new text")
    end
end)

w.test("definition variables read as references into the object, assignment copies", function()
    local d = FontDefinition:new_local()
    t.eq(d.m_fontName, "", "font name") ; t.eq(d.m_fontSize, 0, "size")
    t.eq(d.m_alignment, 0, "alignment") ; t.eq(d.m_vertAlignment, 0, "vertical")
    t.eq(d.m_dimensions.width, 0, "dimensions")
    t.eq(d.m_fontFillColor.r + d.m_fontFillColor.g + d.m_fontFillColor.b, 765, "white fill")
    t.eq(d.m_shadow.m_shadowEnabled, false, "shadow off")
    t.eq(d.m_shadow.m_shadowColor.r + d.m_shadow.m_shadowColor.b, 0, "black shadow")
    t.eq(d.m_stroke.m_strokeEnabled, false, "stroke off")
    t.eq(d.m_stroke.m_strokeSize, 0, "stroke size")

    local shadow = d.m_shadow
    shadow.m_shadowBlur = 2.5
    t.eq(d.m_shadow.m_shadowBlur, 2.5, "a read field refers into the definition")
    d.m_dimensions.width = 120
    t.eq(d.m_dimensions.width, 120, "nested value fields too")

    local own = FontShadow:new_local()
    own.m_shadowEnabled = true
    own.m_shadowOpacity = 0.5
    d.m_shadow = own
    own.m_shadowOpacity = 0.9
    t.eq(d.m_shadow.m_shadowEnabled, true, "assignment copies the value in")
    t.ok(math.abs(d.m_shadow.m_shadowOpacity - 0.5) < 1e-6, "and later changes stay outside")
    local stroke = FontStroke()
    stroke.m_strokeColor = ccc3(1, 2, 3)
    d.m_stroke = stroke
    t.eq(d.m_stroke.m_strokeColor.b, 3, "stroke copied")

    d.m_fontSize = 17.9
    t.eq(d.m_fontSize, 17, "integers are truncated")
    local copy = FontDefinition:getNewFontDefinition()
    t.eq(copy.m_fontSize, 0, "getNewFontDefinition gives the defaults")
    copy.m_fontSize = 30
    t.eq(d.m_fontSize, 17, "a separate object")
    local ok, err = pcall(function() d.m_shadow = "x" end)
    t.ok(not ok and err:find("invalid type in variable assignment.", 1, true) ~= nil, tostring(err))
    ok, err = pcall(CCLabelTTFShader.create, CCLabelTTFShader, "x", nil)
    t.ok(not ok and err:find("error in function 'create'", 1, true) ~= nil, tostring(err))
end)

w.test("the alignments place the text inside the dimensions", function()
    local function inkIn(fromX, toX, fromY, toY)
        local n = 0
        for x = fromX, toX, 2 do
            for y = fromY, toY, 2 do
                local r, g, b = t.pixel(x, y)
                if r > 128 and g > 128 and b > 128 then n = n + 1 end
            end
        end
        return n
    end
    -- 300 x 90 boxes with their bottom-left corner at (x, 100)
    local cases = {
        { 0, 0, "left top" }, { 2, 2, "right bottom" }, { 1, 1, "centre" },
    }
    for i, c in ipairs(cases) do
        local d = definition(28)
        d.m_alignment, d.m_vertAlignment = c[1], c[2]
        d.m_dimensions = CCSizeMake(300, 90)
        local label = CCLabelTTFShader:create("II", d)
        label:setAnchorPoint(ccp(0, 0))
        label:setPosition(ccp(0, 100 + (i - 1) * 150))
        scene():addChild(label)
    end
    t.step(1)
    local function thirds(i)
        local y0 = 100 + (i - 1) * 150
        local ink = {}
        for col = 0, 2 do
            for row = 0, 2 do
                ink[#ink + 1] =
                    inkIn(col * 100 + 2, col * 100 + 98, y0 + row * 30 + 2, y0 + row * 30 + 28) > 0
            end
        end
        return ink -- column-major: left bottom, left middle, left top, centre …, right …
    end
    local lt, rb, cc = thirds(1), thirds(2), thirds(3)
    t.ok(lt[3] and not lt[7] and not lt[9] and not lt[1], "left top: ink only at the top left")
    t.ok(rb[7] and not rb[1] and not rb[3] and not rb[9], "right bottom: ink only at the bottom right")
    t.ok(cc[5] and not cc[1] and not cc[9] and not cc[3], "centre: ink only in the middle")
end)

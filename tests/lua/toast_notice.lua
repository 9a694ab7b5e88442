-- Toasts, the notice feed and the localized texts: banners replace each other, floating labels
-- stack 26 points apart, the two colour formats, the localized file's line rules and "{n}"
-- replacement, notices drifting 24 points a message, and everything gone once its time is up.
local t = require "testkit"
local w = require "support.widgets"

local here = debug.getinfo(1, "S").source:gsub("^@", ""):match("^(.*)/[^/]*$")
if here:sub(1, 1) ~= "/" then here = os.getenv("PWD") .. "/" .. here end
CCFileUtils:sharedFileUtils():addSearchPath(here .. "/data/toast")

local function strings(list)
    local a = CCArray:create()
    for _, s in ipairs(list) do a:addObject(CCString:create(s)) end
    return a
end

local function childAt(node, i, type)
    return tolua.cast(node:getChildren():objectAtIndex(i), type)
end

local function rgb(node)
    local c = node:getColor()
    return string.format("%d,%d,%d", c.r, c.g, c.b)
end

local win = CCDirector:sharedDirector():getWinSize()

-- Must stay the first test: the first lookup fills the table and answers from the last line.
t.test("the filling lookup answers with the last line, later ones with the first", function()
    t.eq(CCLocalizedString("dup"), "later", "filling lookup")
    t.eq(CCLocalizedString("dup"), "second-to-none", "table lookup: first occurrence")
end)

t.test("localized file lines", function()
    local cases = {
        {"multi", "line one\nline two"},        -- backslash n becomes a line feed
        {"url", "url"},                         -- a line with "//" is skipped
        {"semi", "a;b;;"},                      -- only trailing semicolons go
        {"tabbed", "kept"},                     -- tabs trimmed
        {"abc", "lost"},                        -- "abcd=" loses the key's last character
        {"abcd", "abcd"},
        {"no equals sign here", "no equals sign here"},
        {"missing.key", "missing.key"},
        {"custom.label.cost", "Cost "},         -- spaces inside the quotes stay
    }
    for _, c in ipairs(cases) do t.eq(CCLocalizedString(c[1]), c[2], c[1]) end
end)

t.test("{n} replacement", function()
    t.eq(CCLocalizedString("welcome", "Ann"), "Hello Ann, meet {1}; Ann!", "one text")
    t.eq(CCLocalizedString("welcome", "{0}"), "Hello {0}, meet {1}; {0}!", "no rescanning")
    t.eq(CCLocalizedString("welcome", strings {"Ann", "Bob"}), "Hello Ann, meet Bob; Ann!", "array")
    t.eq(CCLocalizedString("multi", "x"), "line one\nline two", "no {0}: unchanged")
    t.eq(CCLocalizedString("missing.key", "x"), "missing.key", "missing key")
end)

w.test("the toast layer sits in the running scene once", function()
    local toast = CCToast:getInstance()
    t.ok(toast ~= nil, "created")
    t.eq(toast:getTag(), 2000000, "tag")
    t.eq(toast:getZOrder(), 2000000, "z")
    t.ok(tolua.cast(CCToast:getInstance(), "CCObject") == tolua.cast(toast, "CCObject"), "same layer")
end)

w.test("two toasts in a row show only the second", function()
    local toast = CCToast:getInstance()
    toast:toast("first")
    toast:toast("second")
    t.eq(toast:getChildrenCount(), 1, "one banner")
    local banner = toast:getChildByTag(2000001)
    local label = childAt(banner, 0, "CCLabelTTF")
    t.eq(label:getString(), "second", "the newest wins")
    t.eq(rgb(label), "54,255,217", "toast colour")
    t.step(60 * 2)
    t.ok(toast:getChildByTag(2000001) == nil, "gone after its 1.8 seconds")
end)

w.test("goldToast and colorToast rows", function()
    local toast = CCToast:getInstance()
    toast:goldToast(-25)
    local banner = toast:getChildByTag(2000001)
    local parts, x = {}, nil
    for i = 0, 2 do
        local label = childAt(banner, i, "CCLabelTTF")
        parts[#parts + 1] = label:getString()
        if x then t.ok(math.abs(label:getPositionX() - x) < 0.01, "right after the previous") end
        x = label:getPositionX() + label:getContentSize().width
    end
    t.eq(table.concat(parts, "|"), "Cost |-25| gold", "cost, amount, gold")
    t.eq(rgb(childAt(banner, 1, "CCLabelTTF")), "255,154,54", "amount colour")
    toast:colorToast(strings {"a", "b"}, strings {"#ff0000", "nope"})
    banner = toast:getChildByTag(2000001)
    t.eq(banner:getChildrenCount(), 2, "the gold banner was replaced")
    t.eq(rgb(childAt(banner, 0, "CCLabelTTF")), "255,0,0", "parsed")
    t.eq(rgb(childAt(banner, 1, "CCLabelTTF")), "0,0,0", "black when it does not parse")
end)

w.test("three floating labels stack 26 points apart, the newest at the centre", function()
    local toast = CCToast:getInstance()
    toast:labelToast("one")
    toast:labelToast("two")
    toast:labelToast("three")
    local cx, cy = win.width / 2, win.height / 2
    for i, dy in ipairs {52, 26, 0} do
        local label = childAt(toast, i - 1, "CCLabelTTF")
        t.eq(label:getPositionX(), cx, "x " .. i)
        t.eq(label:getPositionY(), cy + dy, "y " .. i)
        t.eq(rgb(label), "255,255,204", "0xffffcc")
    end
    toast:labelToast("moved", "", 100, 50)
    t.eq(childAt(toast, 0, "CCLabelTTF"):getPositionX(), 100, "older labels take the new x")
    t.eq(childAt(toast, 0, "CCLabelTTF"):getPositionY(), 50 + 78, "and move up a line")
    t.step(60 * 4 + 10)
    t.eq(toast:getChildrenCount(), 0, "all removed after 4 seconds")
end)

w.test("toast colour format", function()
    local toast = CCToast:getInstance()
    local cases = {
        {"", "255,255,255"},            -- no colour text: white
        {"zz", "0,0,0"},                -- does not parse: black
        {"#A0b0C0", "160,176,192"},
        {"0xa0B0c0", "160,176,192"},
        {"0Xa0b0c0", "0,0,0"},          -- only a lower-case x
        {"#a0b0c", "0,0,0"},            -- five digits
        {"#a0b0cg", "0,0,0"},           -- a character that is no hex digit
    }
    for i, c in ipairs(cases) do
        toast:labelToast("x", c[1], 10, 10)
        t.eq(rgb(childAt(toast, i - 1, "CCLabelTTF")), c[2], "'" .. c[1] .. "'")
    end
    toast:greenLabel("g")
    toast:redLabel("r")
    t.eq(rgb(childAt(toast, #cases, "CCLabelTTF")), "0,255,0", "greenLabel")
    t.eq(rgb(childAt(toast, #cases + 1, "CCLabelTTF")), "255,0,0", "redLabel")
end)

w.test("a floating row and the scene toast", function()
    local toast = CCToast:getInstance()
    toast:labelToast(strings {"ab", "cd"}, strings {"0x0000ff", ""}, 200, 100)
    local row = childAt(toast, 0, "CCSprite")
    t.eq(row:getContentSize().height, 26, "row height")
    local first, second = childAt(row, 0, "CCLabelTTF"), childAt(row, 1, "CCLabelTTF")
    t.eq(row:getContentSize().width, first:getContentSize().width + second:getContentSize().width, "width")
    t.eq(second:getPositionX(), first:getContentSize().width, "second after the first")
    t.eq(rgb(second), "0,0,0", "an empty colour in a row is black")
    toast:labelToast(strings {"ef"}, strings {"#00ff00"}, 200, 100)
    t.eq(row:getPositionY(), 126, "the older row moved up a line")
    toast:sceneToast("scene")
    local banner = tolua.cast(toast:getChildByTag(2000001), "CCSprite")
    t.eq(banner:getOpacity(), 0, "starts invisible")
    t.step(24)
    local half = banner:getOpacity()
    t.ok(half > 60 and half < 200, "half way in after 0.4 seconds: " .. half)
    t.step(30)
    t.eq(banner:getOpacity(), 255, "faded in after 0.8 seconds")
    t.step(60 * 3)
    t.ok(toast:getChildByTag(2000001) == nil, "removed after 2.6 seconds")
end)

w.test("notices drift up 24 points a message and remove themselves", function()
    local notice = CCNoticeLayer:sharedNoticeLayer()
    t.eq(notice:getTag(), 119891004, "tag")
    t.eq(notice:getZOrder(), 119891004, "default z")
    t.ok(tolua.cast(CCNoticeLayer:sharedNoticeLayer(5, true), "CCObject") == tolua.cast(notice, "CCObject"),
         "a present layer is returned whatever the arguments")
    notice:showMsgCont("first", "0xf0f000", 300, 200)
    notice:showMsg("notice.hello", "#0000ff", 300, 200)
    notice:showCostMsg("custom.label.cost", 25, 300, 200)
    t.eq(notice:getPositionY(), 72, "the layer moved up 24 per message")
    local labels = {}
    for i = 1, 3 do labels[i] = childAt(notice, i, "CCLabelTTF") end -- child 0 is the menu
    t.eq(labels[1]:getPositionY(), 200, "first at y")
    t.eq(labels[2]:getPositionY(), 176, "second 24 lower in the layer")
    t.eq(labels[2]:getString(), "Hi there", "showMsg removes {0}")
    t.eq(rgb(labels[1]), "240,240,0", "notice colour")
    t.eq(rgb(labels[2]), "0,0,0", "'#' does not parse in the notice format")
    t.eq(labels[3]:getString(), "Cost 25 coins", "showCostMsg joins without separators")
    t.eq(rgb(labels[3]), "240,240,0", "cost colour")
    t.eq(CCNoticeLayer:getColorCCC3("0x00ff00", -1), 0x00ff00, "getColorCCC3")
    t.eq(CCNoticeLayer:getColorCCC3("#00ff00", -1), -1, "after '#' only five remain")
    t.step(60 * 4 + 10)
    t.eq(notice:getChildrenCount(), 1, "only the menu is left")
    t.eq(notice:getPositionY(), 72, "the drift stays")
end)

w.test("a notice layer of its own holds a MyMenuNotPass when asked", function()
    local plain = CCNoticeLayer:new_local()
    local filtering = CCNoticeLayer:new_local(true)
    t.ok(tolua.cast(filtering:getChildren():objectAtIndex(0), "CCObject") ~= nil, "menu child")
    t.ok(tolua.type(plain) == "CCNoticeLayer" and plain:getParent() == nil, "not attached")
    plain:showMsgCont("x", "", 0, 0)
    t.eq(plain:getChildrenCount(), 2, "shown in the unattached layer")
end)

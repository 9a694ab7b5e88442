-- The paged inventory of the map scene: twelve items on two pages of six, the ones not found
-- yet drawn grey, in a pager (MyScrollView: a drag of more than DRAG_TURN points flips the
-- page, a shorter one springs back), page arrows and a close button.
--
--   local panel = inventory.create()  -- hidden; inventory.open(panel) shows page 1
--   inventory.turn(panel, delta)       -- next (+1) or previous (-1) page
local config = require "app.config"

local M = {}
M.name = "app.inventory"

M.ITEMS = { "potion", "sword", "shield", "key", "gem", "scroll", "ring", "boots", "lantern",
    "map", "bread", "coin" }
M.FOUND = { potion = true, sword = true, lantern = true, key = true, map = true, coin = true }
M.PER_PAGE = 6
M.W, M.H = 440, 320
M.SLOT = 96
M.PAGE_TAG, M.PAGER_TAG, M.MENU_TAG = 1, 2, 3
-- The pager's window in the panel: between the heading and the page arrows.
M.VIEW_Y, M.VIEW_H = 44, M.H - 84
M.DRAG_TURN = 60

local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

local states = setmetatable({}, { __mode = "k" })

function M.pages() return math.ceil(#M.ITEMS / M.PER_PAGE) end

-- The slot's centre in the panel, for slot i (1-based) of a page.
function M.slotPosition(i)
    local col, row = (i - 1) % 3, math.floor((i - 1) / 3)
    return 100 + col * 120, M.H - 100 - row * 110
end

-- Every page's slots side by side in the pager's container, page p at x = (p - 1) * W.
local function fill(container)
    for index, name in ipairs(M.ITEMS) do
        local page, i = math.floor((index - 1) / M.PER_PAGE), (index - 1) % M.PER_PAGE + 1
        local x, y = M.slotPosition(i)
        x, y = x + page * M.W, y - M.VIEW_Y
        local back = CCLayerColor:create(ccc4(40, 34, 60, 255), M.SLOT - 12, M.SLOT - 12)
        back:setPosition(ccp(x - (M.SLOT - 12) / 2, y - (M.SLOT - 12) / 2))
        container:addChild(back)
        local frame = "item_" .. name .. ".png"
        local icon = M.FOUND[name] and CCSprite:createWithSpriteFrameName(frame)
            or GraySprite:createWithSpriteFrameName(frame)
        icon:setPosition(ccp(x, y + 6))
        container:addChild(icon, 1, index)
        local caption = CCLabelTTF:create(name, config.uiFont, 13)
        caption:setPosition(ccp(x, y - 32))
        caption:setFontFillColor(M.FOUND[name] and ccc3(226, 220, 236) or ccc3(130, 126, 140), true)
        container:addChild(caption, 1)
    end
end

local function pager(panel)
    return tolua.cast(panel:getChildByTag(M.PAGER_TAG), "MyScrollView")
end

-- The pager has shown another page (dragged there, or turned by an arrow).
local function shown(panel, page)
    local state = states[panel]
    if page == state.page then return end
    state.page = page
    tolua.cast(panel:getChildByTag(M.PAGE_TAG), "CCLabelTTF"):setString(string.format("%d / %d", page, M.pages()))
    log("%s: page %d", M.name, page)
end

function M.page(panel) return states[panel].page end

function M.turn(panel, delta)
    local state = states[panel]
    local page = math.max(1, math.min(M.pages(), state.page + delta))
    if page == state.page then return false end
    pager(panel):setShowPageInDuration(page)
    return true
end

function M.open(panel)
    pager(panel):setShowPage(1)
    pager(panel):setTouchEnabled(true)
    states[panel].page = 0
    shown(panel, 1)
    panel:setVisible(true)
    log("%s: opened", M.name)
end

function M.close(panel)
    -- A pager takes every touch in its window, shown or not.
    pager(panel):setTouchEnabled(false)
    panel:setVisible(false)
    log("%s: closed", M.name)
end

local function button(text, onTap)
    local label = CCLabelTTF:create(text, config.textFont, 26)
    label:setFontFillColor(ccc3(250, 212, 118), true)
    local item = CCMenuItemLabel:create(label)
    item:registerScriptTapHandler(onTap)
    return item
end

function M.create()
    CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("items.plist")
    local panel = CCLayerColor:create(ccc4(212, 168, 84, 255), M.W, M.H)
    local inside = CCLayerColor:create(ccc4(16, 14, 30, 240), M.W - 4, M.H - 4)
    inside:setPosition(ccp(2, 2))
    panel:addChild(inside)
    states[panel] = { page = 0 }
    local head = CCLabelTTF:create("Inventory", config.titleFont, 22)
    head:setFontFillColor(ccc3(250, 212, 118), true)
    head:setPosition(ccp(M.W / 2, M.H - 22))
    panel:addChild(head)
    local view = MyScrollView:create(1, M.pages(), M.DRAG_TURN, M.W)
    view:setViewSize(CCSizeMake(M.W, M.VIEW_H))
    view:setDirection(kCCScrollViewDirectionHorizontal)
    local container = CCLayer:create()
    container:setContentSize(CCSizeMake(M.W * M.pages(), M.VIEW_H))
    fill(container)
    view:setContainer(container)
    -- Ahead of the map's touches and the menus', so a drag in the window turns pages only.
    view:setDelegate(-129, true)
    view:setCallback(function(page) shown(panel, page) end)
    view:setPosition(ccp(0, M.VIEW_Y))
    panel:addChild(view, 1, M.PAGER_TAG)
    local page = CCLabelTTF:create("", config.uiFont, 16)
    page:setPosition(ccp(M.W / 2, 24))
    panel:addChild(page, 1, M.PAGE_TAG)
    local items = CCArray:create()
    items:addObject(button("<", function() M.turn(panel, -1) end))
    items:addObject(button(">", function() M.turn(panel, 1) end))
    items:addObject(button("x", function() M.close(panel) end))
    local menu = CCMenu:createWithArray(items)
    menu:setPosition(ccp(0, 0))
    local prev, nxt, close = items:objectAtIndex(0), items:objectAtIndex(1), items:objectAtIndex(2)
    tolua.cast(prev, "CCNode"):setPosition(ccp(M.W / 2 - 70, 24))
    tolua.cast(nxt, "CCNode"):setPosition(ccp(M.W / 2 + 70, 24))
    tolua.cast(close, "CCNode"):setPosition(ccp(M.W - 20, M.H - 22))
    panel:addChild(menu, 2, M.MENU_TAG)
    shown(panel, 1)
    view:setTouchEnabled(false)
    panel:setVisible(false)
    return panel
end

return M

-- The map scene: the moor drawn from its map configuration ("Terrain/moor.bin", read with
-- FileTools getInstanceConfig), the hero walking to where the player taps (water and stones
-- stop him), the hero's portrait in a round mask, the chat panel, the inventory and the
-- status line with the server clock; the direction pad and the joystick steer the hero too
-- (app.steer). Short-lived texts go through the engine's toasts and
-- notices: the map's name as a scene toast on entering, a red floating label when the hero
-- cannot go where the player tapped, a banner when the link is lost, a notice in the feed
-- when another player speaks.
--
--   local scene = map.createScene(link)   -- link: the online link of the title scene
local config = require "app.config"
local hero = require "app.hero"
local net = require "app.net"
local chat = require "app.chat"
local inventory = require "app.inventory"
local steer = require "app.steer"
local creatures = require "app.creatures"

local M = {}
M.name = "app.map"
M.MAP = "moor"
M.TILE_KINDS = { [0] = "grass", "path", "water", "stone" }
M.BLOCKED = { water = true, stone = true }

M.LAYER_TAG = 1
M.TILES_TAG = 2
M.HERO_TAG = 3
M.CHAT_TAG = 4
M.INVENTORY_TAG = 5
M.MENU_TAG = 6
M.STATUS_TAG = 7
M.PORTRAIT_TAG = 8
M.WANDERER_TAG = 9
M.GUIDE_TAG = 10
M.WORLD_TAG = 13

-- The moor lies in a pan-zoom layer: pinched up to MAX_ZOOM times and dragged about, always
-- covering the screen. A touch that travels less than TAP_SLOP points is a tap.
M.MAX_ZOOM = 3
M.TAP_SLOP = 10

-- The tutorial step of the first visit: the screen darkened but for the Inventory button, the
-- only thing that takes a touch until it has been tapped (remembered in the preferences).
M.TUTORIAL_KEY = "tutorial.inventory.done"
M.TUTORIAL_TEXT = "Tap Inventory to see what you carry."
M.PAD_TAG = 11
M.STICK_TAG = 12

-- A wanderer whose figure is not shipped: it is downloaded from the dev server's HTTP folder
-- the first time the map is entered (into the download cache), a grey placeholder meanwhile.
M.WANDERER_FIGURE = "figures/wanderer.png"
M.WANDERER_TILE = { 14, 12 }

local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

-- What the hero says when he cannot go somewhere (a red floating label).
M.REFUSALS = { water = "The pond is too deep to wade.", stone = "The stones are too steep to climb." }
M.OFF_MAP = "No road leads off the moor."
M.LINK_LOST = "The link to the server was lost."
M.NOTICE_COLOR = "0xf0f000"
M.NOTICE_X, M.NOTICE_Y = 480, 500
-- Seconds a notice stays in the feed (shown, then fading): a player who says more within that
-- time is not announced again, so a burst of lines makes one notice rather than a column.
M.NOTICE_QUIET = 4

-- The map configuration as a table, or nil and the reason.
function M.load(name)
    local packet = FileTools:sharedFileTools():getInstanceConfig(name)
    if not packet then return nil, "no map configuration Terrain/" .. name .. ".bin" end
    local map = {}
    map.width, map.height, map.tile = packet:readInt(), packet:readInt(), packet:readInt()
    if map.width < 1 or map.height < 1 or map.width * map.height > 100000 or map.tile < 1 or
        packet:size() < map.width * map.height + 10 then
        packet:release()
        return nil, "map configuration " .. name .. " is damaged"
    end
    map.tiles = {}
    for i = 1, map.width * map.height do
        map.tiles[i] = M.TILE_KINDS[packet:readChar()] or "grass"
    end
    map.spawnX, map.spawnY = packet:readInt(), packet:readInt()
    map.name = packet:readString(packet:readShort())
    packet:release()
    return map
end

-- The kind of the tile under a point of the map, or nil outside it.
function M.tileAt(map, x, y)
    local tx, ty = math.floor(x / map.tile), math.floor(y / map.tile)
    if tx < 0 or ty < 0 or tx >= map.width or ty >= map.height then return nil end
    return map.tiles[ty * map.width + tx + 1]
end

local function tiles(map)
    local cache = CCSpriteFrameCache:sharedSpriteFrameCache()
    cache:addSpriteFramesWithFile("moor_tiles.plist")
    local batch = CCSpriteBatchNode:create("moor_tiles.png", map.width * map.height)
    for i, kind in ipairs(map.tiles) do
        local tx, ty = (i - 1) % map.width, math.floor((i - 1) / map.width)
        local sprite = CCSprite:createWithSpriteFrameName("tile_" .. kind .. ".png")
        sprite:setAnchorPoint(ccp(0, 0))
        sprite:setPosition(ccp(tx * map.tile, ty * map.tile))
        batch:addChild(sprite)
    end
    return batch
end

local function button(text, onTap)
    local label = CCLabelTTF:create(text, config.textFont, 24)
    label:setFontFillColor(ccc3(240, 232, 214), false)
    label:enableStroke(ccc3(30, 20, 40), 2, true)
    local item = CCMenuItemLabel:create(label)
    item:registerScriptTapHandler(onTap)
    return item
end

-- Ends the tutorial step (the player has tapped Inventory): the veil goes, for good.
function M.endTutorial(scene)
    local layer = scene:getChildByTag(M.LAYER_TAG)
    local guide = layer and layer:getChildByTag(M.GUIDE_TAG)
    if not guide then return end
    layer:removeChild(guide, true)
    local prefs = CCUserDefault:sharedUserDefault()
    prefs:setBoolForKey(M.TUTORIAL_KEY, true)
    prefs:flush()
    log("%s: tutorial done", M.name)
end

function M.createScene(link)
    local scene = CCScene:create()
    local layer = CCLayer:create()
    scene:addChild(layer, 0, M.LAYER_TAG)
    local map, why = M.load(M.MAP)
    if not map then
        log("%s: %s", M.name, why)
        local text = CCLabelTTF:create(why, config.uiFont, 22)
        text:setPosition(ccp(480, 320))
        layer:addChild(text)
        return scene
    end
    M.current = { map = map, scene = scene, link = link }
    local world = CCLayerPanZoom:create()
    world:setContentSize(CCSizeMake(map.width * map.tile, map.height * map.tile))
    world:setPosition(ccp(map.width * map.tile / 2, map.height * map.tile / 2))
    world:setMaxScale(M.MAX_ZOOM)
    world:setPanBoundsRect(CCRectMake(0, 0, 960, 640))
    layer:addChild(world, 0, M.WORLD_TAG)
    M.current.world = world
    world:addChild(tiles(map), 0, M.TILES_TAG)

    local walker = hero.create()
    if walker then
        walker:setPosition(ccp((map.spawnX + 0.5) * map.tile, map.spawnY * map.tile))
        world:addChild(walker, 2, M.HERO_TAG)
    end
    M.current.hero = walker

    local tools = CCGameTools:getInstance()
    tools:setRootUrl(config.httpBase())
    -- Asking for the name makes its folder in the download cache, where the file will land.
    if not tools:isExist(M.WANDERER_FIGURE) then log("%s: the wanderer's figure downloads", M.name) end
    local wanderer = tools:createSpriteWithUrl(config.httpBase() .. M.WANDERER_FIGURE, "placeholder.png")
    if wanderer then
        wanderer:setAnchorPoint(ccp(0.5, 0))
        wanderer:setScale(hero.SCALE)
        wanderer:setPosition(ccp((M.WANDERER_TILE[1] + 0.5) * map.tile, M.WANDERER_TILE[2] * map.tile))
        world:addChild(wanderer, 1, M.WANDERER_TAG)
        wanderer:runAction(CCRepeatForever:create(CCSequence:createWithTwoActions(
            CCMoveBy:create(2.5, ccp(96, 0)), CCMoveBy:create(2.5, ccp(-96, 0)))))
    end
    M.current.wanderer = wanderer
    local herd = creatures.create(world, map, walker)
    M.current.creatures = herd

    -- A tap on open ground walks the hero there (a drag pans the moor instead).
    local tapFrom
    layer:registerScriptTouchHandler(function(event, x, y)
        if event == "began" then tapFrom = { x, y } return true end
        if event ~= "ended" or not walker or not tapFrom then return end
        local travel = math.abs(x - tapFrom[1]) + math.abs(y - tapFrom[2])
        tapFrom = nil
        if travel >= M.TAP_SLOP then return end
        local p = world:convertToNodeSpace(ccp(x, y))
        x, y = p.x, p.y
        local kind = M.tileAt(map, x, y)
        if not kind or M.BLOCKED[kind] then
            log("%s: the hero cannot walk onto %s at %d,%d", M.name, kind or "nothing", x, y)
            CCToast:getInstance():redLabel(M.REFUSALS[kind] or M.OFF_MAP)
            return
        end
        local seconds = hero.walkTo(walker, x, y, function()
            log("%s: the hero arrived at %d,%d", M.name, x, y)
        end)
        log("%s: the hero walks to %d,%d (%.1f s)", M.name, x, y, seconds)
    end)
    layer:setTouchEnabled(true)

    -- The hero's portrait, cut round.
    CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("items.plist")
    local face = CCSprite:createWithSpriteFrameName("portrait.png")
    local portrait = face and MaskedSprite:createMaskedSprite(face, "mask_round.png", 0)
    if portrait then
        portrait:setPosition(ccp(48, 640 - 48))
        layer:addChild(portrait, 5, M.PORTRAIT_TAG)
    end
    local title = CCLabelTTF:create(map.name .. "  -  " .. link.account, config.textFont, 20)
    title:setAnchorPoint(ccp(0, 0.5))
    title:setPosition(ccp(90, 640 - 48))
    title:enableStroke(ccc3(20, 16, 30), 2, true)
    layer:addChild(title, 5)

    -- The direction pad (bottom left) and the joystick (bottom right) steer the hero while held.
    local controls = steer.create(function(x, y)
        local kind = M.tileAt(map, x, y)
        return kind ~= nil and not M.BLOCKED[kind]
    end)
    layer:addChild(controls.pad, 6, M.PAD_TAG)
    layer:addChild(controls.stick, 6, M.STICK_TAG)
    M.current.controls = controls

    local talk = chat.create(link)
    talk:setPosition(ccp(265, 36))
    layer:addChild(talk, 5, M.CHAT_TAG)
    M.current.chat = talk

    local bag = inventory.create()
    bag:setPosition(ccp(480 - inventory.W / 2, 320 - inventory.H / 2))
    layer:addChild(bag, 10, M.INVENTORY_TAG)
    M.current.inventory = bag
    local menu = CCMenu:createWithItem(button("Inventory", function()
        if bag:isVisible() then inventory.close(bag) else inventory.open(bag) end
        M.endTutorial(scene)
    end))
    menu:setPosition(ccp(880, 640 - 40))
    layer:addChild(menu, 6, M.MENU_TAG)
    if not CCUserDefault:sharedUserDefault():getBoolForKey(M.TUTORIAL_KEY, false) then
        local item = tolua.cast(menu:getChildren():objectAtIndex(0), "CCNode")
        local size = item:getContentSize()
        local guide = CGuideLayer:create()
        -- Ahead of the menus, so that only the hole lets a touch through to the button.
        guide:setTouchPriority(-129)
        guide:setRect(menu:convertToWorldSpace(ccp(item:getPositionX(), item:getPositionY())),
            CCSizeMake(size.width + 24, size.height + 16))
        local hint = CCLabelTTF:create(M.TUTORIAL_TEXT, config.textFont, 24)
        hint:setAnchorPoint(ccp(1, 0.5))
        hint:setPosition(ccp(820, 640 - 40))
        hint:enableStroke(ccc3(20, 16, 30), 2, true)
        guide:addChild(hint, 1)
        layer:addChild(guide, 20, M.GUIDE_TAG)
        log("%s: tutorial: %s", M.name, M.TUTORIAL_TEXT)
    end

    local status = CCLabelTTF:create("", config.uiFont, 16)
    status:setAnchorPoint(ccp(0, 0.5))
    status:setPosition(ccp(14, 18))
    layer:addChild(status, 5, M.STATUS_TAG)
    local shownState = link.state
    local function showLink(l)
        if shownState == "online" and l.state ~= "online" and CCDirector:sharedDirector():getRunningScene() == scene then
            CCToast:getInstance():toast(M.LINK_LOST)
        end
        shownState = l.state
        if l.state == "online" then
            status:setString(string.format("%s  -  server time %s", l.account, net.clockText(l.serverMs)))
        else
            status:setString(string.format("%s  -  %s", l.account, l.state))
        end
    end
    link.onChange = showLink
    local clock, quietUntil = 0, {}
    local function onPacket(_, packet)
        if packet:type() == net.CHAT_RELAY then
            local speaker = chat.receive(talk, packet)
            if speaker and clock >= (quietUntil[speaker] or 0) then
                quietUntil[speaker] = clock + M.NOTICE_QUIET
                CCNoticeLayer:sharedNoticeLayer():showMsgCont(speaker .. " speaks on the moor",
                    M.NOTICE_COLOR, M.NOTICE_X, M.NOTICE_Y)
            end
        end
    end
    link.onPacket = onPacket
    showLink(link)

    local scheduler = CCDirector:sharedDirector():getScheduler()
    local entry = scheduler:scheduleScriptFunc(function(dt)
        clock = clock + dt
        link:poll(dt)
        steer.update(controls, walker, dt)
        creatures.update(herd, dt)
    end, 0, false)
    scene:registerScriptHandler(function(event)
        if event == "enterTransitionFinish" then
            -- The toast layer lives in the running scene, which this one is from now on.
            CCToast:getInstance():sceneToast(map.name)
        elseif event == "exit" then
            scheduler:unscheduleScriptEntry(entry)
            -- A scene built again (hot reload) may have taken the link over already.
            if link.onPacket == onPacket then link.onPacket = nil end
        end
    end)
    log("%s: %s (%dx%d tiles) entered", M.name, map.name, map.width, map.height)
    return scene
end

return M

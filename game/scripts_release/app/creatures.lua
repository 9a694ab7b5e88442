-- The creatures of the map scene: a peat toad (a MonsterSprite) that hops to and fro, and two
-- wanderers (RandomSprite) that stroll about their homes, chase the hero when he comes within
-- 160 points and give up once led more than 200 points from home. Their figures are not
-- shipped: each archive is downloaded from the dev server's HTTP folder the first time the map
-- is entered ("ms/ms2001.zip" for the monster, "rw3001.zip" and "rw3002.zip" for the
-- wanderers), the grey mist of "local/bz/bz00000_dj.plist" stands in meanwhile.
--
-- Giving up calls the scene scripts (scripts_release/scene/instance_normal_2.lua, or
-- instance_mystic_2.lua for a wanderer with a kind), which bring the wanderer home through
-- M.homeOf and M.arrived.
--
--   local herd = creatures.create(world, map, hero)   -- adds them to the moor's layer
--   creatures.update(herd, dt)                         -- every frame
local M = {}
M.name = "app.creatures"

M.TOAD = { name = "ms2001", title = "the peat toad", facing = enumStopStateDownAndLeft,
           tiles = { { 18, 7 }, { 22, 7 } } }
M.WANDERERS = {
    { name = "rw3001", title = "the marsh imp", tile = { 8, 13 }, kind = "" },
    { name = "rw3002", title = "the moor wisp", tile = { 24, 10 }, kind = "mystic" },
}

M.CHASE_MARK = "tx00042.plist"
M.TOAD_PAUSE = 3        -- seconds between two hops of the toad's patrol
M.STROLL = { { 40, 0 }, { 0, 30 }, { -40, 0 }, { 0, -30 } }   -- a wanderer's round at home
M.STROLL_SPEED = 30     -- points a second
M.STROLL_PAUSE = 2      -- seconds it stands between two legs of the round
M.HOME_SPEED = 70       -- points a second on the way home after giving up
M.STROLL_TAG = 7101     -- action tags on a wanderer
M.HOME_TAG = 7102

local STATE_NAMES = { [enumStateNormal] = "home", [enumStateCatch] = "chasing", [enumStateBack] = "giving up" }

local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

local function tilePoint(map, tile)
    return ccp((tile[1] + 0.5) * map.tile, (tile[2] + 0.5) * map.tile)
end

-- Wanderers of the running map and their homes, by the wanderer itself.
local homes = {}
local titles = {}

function M.homeOf(wanderer)
    return homes[wanderer]
end

-- The scene scripts call this when a wanderer stands at home again.
function M.arrived(wanderer)
    wanderer:setRandomSpriteState(enumStateNormal)
    wanderer:setStopAction(enumStopStateDown)
end

function M.create(world, map, hero)
    homes, titles = {}, {}
    local herd = { hero = hero, wanderers = {}, states = {}, pause = {} }
    -- The mark a wanderer shows while it chases runs from frames the cache must hold already.
    CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile(M.CHASE_MARK)
    -- The wanderers watch an empty sprite kept at the hero's feet: the hero is a node of parts.
    herd.scent = CCSprite:create()
    world:addChild(herd.scent)

    local toad = MonsterSprite:create(M.TOAD.name, M.TOAD.facing)
    toad:setPosition(tilePoint(map, M.TOAD.tiles[1]))
    world:addChild(toad, 1)
    herd.toad, herd.toadLeg, herd.toadWait = toad, 1, M.TOAD_PAUSE
    herd.toadStops = { tilePoint(map, M.TOAD.tiles[1]), tilePoint(map, M.TOAD.tiles[2]) }

    for i, w in ipairs(M.WANDERERS) do
        local home = tilePoint(map, w.tile)
        local wanderer = RandomSprite:create(w.name, enumStopStateDown, home, w.kind)
        wanderer:setPosition(home)
        wanderer:setHome(home)
        wanderer:setSprite(herd.scent)
        world:addChild(wanderer, 1)
        homes[wanderer], titles[wanderer] = home, w.title
        herd.wanderers[i] = wanderer
        herd.states[i] = enumStateNormal
        herd.pause[i] = { leg = 0, wait = M.STROLL_PAUSE }
    end
    log("%s: a monster and %d wanderers on the moor", M.name, #herd.wanderers)
    return herd
end

-- The next leg of a wanderer's round at home, once it has stood long enough.
local function stroll(herd, i, dt)
    local wanderer, round = herd.wanderers[i], herd.pause[i]
    if wanderer:getActionByTag(M.STROLL_TAG) then return end
    round.wait = round.wait - dt
    if round.wait > 0 then return end
    round.wait = M.STROLL_PAUSE
    round.leg = round.leg % #M.STROLL + 1
    local home, leg = homes[wanderer], M.STROLL[round.leg]
    local to = ccp(home.x + leg[1], home.y + leg[2])
    local distance = math.sqrt((to.x - wanderer:getPositionX()) ^ 2 + (to.y - wanderer:getPositionY()) ^ 2)
    local walk = CCMoveTo:create(distance / M.STROLL_SPEED, to)
    walk:setTag(M.STROLL_TAG)
    wanderer:runAction(walk)
end

function M.update(herd, dt)
    if not herd then return end
    if herd.hero then herd.scent:setPosition(herd.hero:getPosition()) end

    herd.toadWait = herd.toadWait - dt
    if herd.toadWait <= 0 then
        herd.toadWait = M.TOAD_PAUSE
        herd.toadLeg = 3 - herd.toadLeg
        herd.toad:walkWithPoint(herd.toadStops[herd.toadLeg])
    end

    for i, wanderer in ipairs(herd.wanderers) do
        local state = wanderer:getRandomSpriteState()
        if state ~= herd.states[i] then
            log("%s: %s is %s", M.name, titles[wanderer], STATE_NAMES[state] or tostring(state))
            herd.states[i] = state
        end
        if state == enumStateNormal then
            stroll(herd, i, dt)
        elseif state == enumStateCatch then
            wanderer:stopActionByTag(M.STROLL_TAG)   -- the chase moves it now
        end
    end
end

return M

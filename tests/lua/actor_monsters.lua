-- Monsters and wanderers as the scripts make them: figure sheets found locally or downloaded
-- from the dev server (placeholder meanwhile), and the wanderer's chase, give-up and idle
-- facing, stepped frame by frame. Fixtures: tools/art/make_actor_fixtures.py.
local t = require "testkit"

local data = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") .. "/data/actors"
local cache = FileTools:sharedFileTools():getDownloadDir()
local files = CCFileUtils:sharedFileUtils()
local frames = CCSpriteFrameCache:sharedSpriteFrameCache()
local TAG = 198875

local copyFile = require("support.files").copy

local function logged(part)
    for _, l in ipairs(t.log()) do
        if l:find(part, 1, true) then return true end
    end
    return false
end

local suffixes = { "zl_11", "zl_15", "zl_16", "zl_17", "zl_18", "yd_01", "yd_05", "yd_06", "yd_07", "yd_08" }

-- Puts a figure's twenty files (and its archive) into a folder of the download cache.
local function installFigure(name, folder)
    os.execute("mkdir -p '" .. cache .. "/" .. folder .. "'")
    for _, s in ipairs(suffixes) do
        for _, ext in ipairs({ ".plist", ".pvr.ccz" }) do
            local f = name .. "_" .. s .. ext
            copyFile(data .. "/figures/" .. f, cache .. "/" .. folder .. "/" .. f)
        end
    end
    copyFile(data .. "/figures/" .. name .. ".zip", cache .. "/" .. folder .. "/" .. name .. ".zip")
    files:purgeCachedEntries()
end

-- What earlier runs left in the cache goes; the placeholder and the chase mark are the game's
-- own files, found through the search paths (the download cache is one).
os.execute("rm -rf '" .. cache .. "/ms' '" .. cache .. "/wz' '" .. cache .. "/bz' '" .. cache .. "/local' '"
    .. cache .. "/scripts_release' '" .. cache .. "'/ab3003* '" .. cache .. "'/ms9999*")
os.execute("mkdir -p '" .. cache .. "/local/bz'")
copyFile(data .. "/local/bz/bz00000_dj.plist", cache .. "/local/bz/bz00000_dj.plist")
copyFile(data .. "/local/bz/bz00000_dj.png", cache .. "/local/bz/bz00000_dj.png")
copyFile(data .. "/tx00042.plist", cache .. "/tx00042.plist")
copyFile(data .. "/tx00042.png", cache .. "/tx00042.png")
frames:addSpriteFramesWithFile("tx00042.plist")

local root = os.tmpname()
os.remove(root)
os.execute("mkdir -p '" .. root .. "/ms' '" .. root .. "/bz'")
copyFile(data .. "/figures/ms1001.zip", root .. "/ms/ms1001.zip")
copyFile(data .. "/figures/bz4004.zip", root .. "/bz/bz4004.zip")
local _, _, httpPort = t.devserver { httpRoot = root }
local base = "http://127.0.0.1:" .. tostring(httpPort) .. "/"
CCGameTools:getInstance():setRootUrl(base)

local function stage(node, x, y)
    node:setPosition(ccp(x, y))
    CCDirector:sharedDirector():getRunningScene():addChild(node)
    return node
end

t.test("a figure present locally fills its slots and stands with its facing", function()
    installFigure("wz2002", "wz")
    local m = stage(MonsterSprite:create("wz2002", enumStopStateRight), 100, 100)
    t.ok(m:getActionByTag(TAG) ~= nil, "the standing animation runs")
    t.ok(m:isFlipX(), "facing right mirrors the left-facing art")
    t.step(1)
    t.eq(m:getContentSize().width, 40, "the sheet's frame, not the placeholder")
    t.ok(frames:spriteFrameByName("wz2002_yd_07_3.png") ~= nil, "every sheet reached the frame cache")
    m:walkWithPoint(ccp(100, 300))
    t.eq(m:getActionState(), enumActionStateUp)
    t.step(60)
    t.ok(math.abs(m:getPositionY() - 260) < 1.5, "160 points in a second: " .. m:getPositionY())
    t.eq(MonsterSprite:create("wz2002"):isFlipX(), true, "the default facing is down-right")
end)

t.test("kind folders: MS, mj and MJ prefixes; ab uses none", function()
    for _, case in ipairs({ { "MS5", "ms/MS5.zip" }, { "mj7", "tx/mj7.zip" }, { "MJ8", "tx/MJ8.zip" },
                            { "ab9", "ab9.zip" } }) do
        t.clearLog()
        MonsterSprite:create(case[1])
        t.waitUntil(function() return logged("下载失败") end, 600, "the failed download of " .. case[1])
        t.ok(logged("file " .. base .. case[2] .. " 下载失败, code=404"), "requested " .. case[2])
    end
end)

t.test("a missing figure shows the placeholder and is downloaded from the root URL", function()
    local m = stage(MonsterSprite:create("ms1001"), 200, 200)
    t.eq(m:getContentSize().width, 24, "sized like the placeholder's first frame")
    t.eq(m:getContentSize().height, 32)
    t.ok(m:getActionByTag(TAG) ~= nil, "the placeholder runs")
    t.waitUntil(function() return m:getContentSize().width == 40 end, 600, "the downloaded figure")
    t.ok(io.open(cache .. "/ms/ms1001_yd_01.plist", "rb") ~= nil, "the archive was unpacked in place")
    m:checkDirection(ccp(-1, 0))
    t.eq(m:getActionState(), enumActionStateLeft)
    t.ok(not logged("下载失败"), "no failure logged")
end)

t.test("a failed download keeps the placeholder and is logged with its code", function()
    local m = stage(MonsterSprite:create("ms9999"), 200, 200)
    t.waitUntil(function() return logged("下载失败") end, 600, "the failed download")
    t.ok(logged("file " .. base .. "ms/ms9999.zip 下载失败, code=404"), "URL and code")
    t.step(2)
    t.eq(m:getContentSize().width, 24, "still the placeholder")
    t.ok(m:getActionByTag(TAG) ~= nil)
end)

t.test("a figure dropped before its download ends is not loaded", function()
    local m = stage(MonsterSprite:create("bz4004"), 10, 10)
    m:removeFromParentAndCleanup(true)  -- the scene and the frame loop let it go
    m = nil
    t.waitUntil(function() return io.open(cache .. "/bz/bz4004_yd_01.plist", "rb") ~= nil end, 600,
        "the archive arrived")
    t.step(2)
    t.eq(frames:spriteFrameByName("bz4004_yd_01_0.png"), nil, "no sheet of it was loaded")
end)

-- A wanderer of the locally present figure ab3003, home at (300, 300).
local function wanderer(x, y, kind)
    for _, s in ipairs(suffixes) do
        for _, ext in ipairs({ ".plist", ".pvr.ccz" }) do
            local f = "ab3003_" .. s .. ext
            copyFile(data .. "/figures/" .. f, cache .. "/" .. f)
        end
    end
    copyFile(data .. "/figures/ab3003.zip", cache .. "/ab3003.zip")
    files:purgeCachedEntries()
    local w = kind and RandomSprite:create("ab3003", 2, ccp(x, y), kind) or RandomSprite:create("ab3003")
    w:setHome(ccp(300, 300))
    return stage(w, x, y)
end

-- The bundle ships scene scripts of its own under the same names, and its root is searched
-- ahead of the download cache; that first entry goes while this file runs, so the scripts
-- written into the cache below are the ones found (the bundle stays on the path after the cache).
local bundleRoot = FileTools:sharedFileTools():getBuddle()
files:removeSearchPath(bundleRoot)

local function writeScript(path, body)
    os.execute("mkdir -p '" .. cache .. "/scripts_release/scene'")
    local o = assert(io.open(cache .. "/" .. path, "wb"))
    o:write(body)
    o:close()
    files:purgeCachedEntries()
end

t.test("a target at 159 points starts the chase, 201 from home ends it once", function()
    writeScript("scripts_release/scene/instance_normal_2.lua",
        "wanderer_calls = (wanderer_calls or 0) + 1\nfunction movingMonsterMove_static(s) wanderer_arg = type(s) end\n")
    wanderer_calls = 0
    local w = wanderer(499, 300)  -- 199 from home
    t.step(1)
    t.eq(w:getContentSize().width, 40, "loaded from the listed archive")
    local hero = stage(CCSprite:create(), 340, 300)  -- 159 away
    w:setSprite(hero)
    t.step(1)
    t.eq(w:getRandomSpriteState(), enumStateCatch)
    t.eq(w:getChildrenCount(), 1, "the alert mark")
    t.eq(w:getActionState(), enumActionStateLeft, "walks toward the target")
    w:setPosition(ccp(501, 300))
    t.step(1)
    t.eq(w:getRandomSpriteState(), enumStateBack)
    t.eq(w:getChildrenCount(), 0, "the mark is gone")
    t.eq(wanderer_calls, 1, "the script file ran once")
    t.eq(wanderer_arg, "userdata")
    t.step(30)
    t.eq(w:getRandomSpriteState(), enumStateBack, "stays given up")
    t.eq(wanderer_calls, 1, "and calls no more")
    t.eq(w:getPositionX(), 501, "the scripts bring it back, not the step")
end)

t.test("a target at 160 points is not chased", function()
    local w = wanderer(450, 300)
    w:setSprite(stage(CCSprite:create(), 290, 300))
    t.step(3)
    t.eq(w:getRandomSpriteState(), enumStateNormal)
end)

t.test("chasing moves 70.71 points a second straight, 50 a second on each axis diagonally", function()
    local w = wanderer(300, 300)
    local hero = stage(CCSprite:create(), 300, 450)
    w:setSprite(hero)
    t.step(60)
    t.ok(math.abs(w:getPositionY() - 370.71) < 1.0, "straight up: " .. w:getPositionY())
    t.eq(w:getPositionX(), 300)
    local d = wanderer(300, 300)
    d:setSprite(stage(CCSprite:create(), 400, 400))
    t.step(60)
    t.ok(math.abs(d:getPositionX() - 350) < 1.0 and math.abs(d:getPositionY() - 350) < 1.0,
        "diagonal: " .. d:getPositionX() .. "," .. d:getPositionY())
end)

t.test("a mystic wanderer calls its own function; an idle one faces the way it was moved", function()
    writeScript("scripts_release/scene/instance_mystic_2.lua",
        "function mystic_movingMonsterMove(s) mystic_calls = (mystic_calls or 0) + 1 end\n")
    mystic_calls = 0
    local w = wanderer(450, 300, "mystic")
    w:setSprite(stage(CCSprite:create(), 450, 320))
    t.step(1)
    w:setPosition(ccp(560, 300))
    t.step(1)
    t.eq(mystic_calls, 1)

    local idle = wanderer(300, 300)
    idle:setSprite(stage(CCSprite:create(), 900, 900))
    t.step(1)
    idle:setPosition(ccp(280, 300))
    t.step(1)
    t.eq(idle:getActionState(), enumActionStateLeft, "moved left, faces left")
    t.ok(not idle:isFlipX())
end)

t.test("a wanderer without a target never changes its animation", function()
    local w = wanderer(300, 300)
    local standing = w:getActionByTag(TAG)
    local flip = w:isFlipX()
    w:setPosition(ccp(250, 250))
    t.step(5)
    t.eq(w:getActionByTag(TAG), standing)
    t.eq(w:isFlipX(), flip)
    t.eq(w:getActionState(), 0)
end)

files:addSearchPath(bundleRoot)

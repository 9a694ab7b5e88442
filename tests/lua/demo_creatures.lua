-- The creatures of the bundled game's map, played headless against the dev server: the
-- monster's figure arrives after its download (the placeholder mist meanwhile), and each
-- wanderer chases the hero when he comes within its radius and goes home when he leaves.
local t = require "testkit"
local demo = require "support.demo"
local files = require "support.files"
local creatures = require "app.creatures"

local host, _, httpPort = demo.startServer()
local cache = FileTools:sharedFileTools():getDownloadDir()
local served = debug.getinfo(1, "S").source:match("^@(.*)/tests/lua/[^/]*$") .. "/tools/devserver/files"
local frames = CCSpriteFrameCache:sharedSpriteFrameCache()

-- Whatever an earlier run downloaded goes, so the figures are fetched again.
os.execute("rm -rf '" .. cache .. "/ms' '" .. cache .. "'/rw300*")

local function devControl(path)
    local p = io.popen("curl -s 'http://" .. host .. ":" .. httpPort .. path .. "'")
    local answer = p:read("*a")
    p:close()
    return answer
end

local function distance(a, b)
    return math.sqrt((a.x - b.x) ^ 2 + (a.y - b.y) ^ 2)
end

-- The colour on screen under a point of a node, `below` points under its centre (the toad
-- sits in the lower half of its frame).
local function colourAt(node, below)
    local p = node:getParent():convertToWorldSpace(ccp(node:getPositionX(), node:getPositionY() - below))
    return t.pixel(p.x, p.y)
end

local function brown(r, g, b) return r - b > 40 and g - b > 20 end

t.test("the monster's figure arrives after its download, the mist stands in meanwhile", function()
    -- The archive is held back on the server for a while, so the placeholder can be seen.
    t.eq(devControl("/_dev/fault?path=/ms/ms2001.zip&delay=1500"), "ok\n", "the fault switch")
    local current = demo.enterMap()
    local toad = current.creatures.toad
    t.ok(toad ~= nil, "the toad is on the moor")
    t.step(1)
    t.eq(frames:spriteFrameByName("ms2001_zl_16_0.png"), nil, "no sheet of it yet")
    t.eq(toad:getContentSize().width, 80, "sized like the mist's first frame")
    local r, g, b = colourAt(toad, 10)
    t.ok(not brown(r, g, b), string.format("mist, not the toad, is drawn: %d,%d,%d", r, g, b))

    t.waitUntil(function() return frames:spriteFrameByName("ms2001_zl_16_0.png") ~= nil end, 600,
        "the toad's sheets")
    t.step(2)
    r, g, b = colourAt(toad, 10)
    t.ok(brown(r, g, b), string.format("the toad is drawn: %d,%d,%d", r, g, b))
    t.ok(not demo.hasLine("下载失败"), "no download failed")
    local got = files.read(cache .. "/ms/ms2001.zip")
    t.eq(got and #got, #files.read(served .. "/ms/ms2001.zip"), "the archive was fetched once, whole")
    devControl("/_dev/fault?path=/ms/ms2001.zip")
end)

t.test("a wanderer chases the hero near its home and goes home when he leaves", function()
    local current = demo.enterMap()
    local herd, walker = current.creatures, current.hero
    -- Where the hero comes near each home, and where he runs off to (far from the other home).
    local cases = {
        { wanderer = herd.wanderers[1], name = "rw3001", near = { 100, 0 }, away = ccp(20, 100),
          title = "the marsh imp" },
        { wanderer = herd.wanderers[2], name = "rw3002", near = { -100, 0 }, away = ccp(940, 20),
          title = "the moor wisp" },
    }
    for _, case in ipairs(cases) do
        local w = case.wanderer
        local home = creatures.homeOf(w)
        t.waitUntil(function() return frames:spriteFrameByName(case.name .. "_zl_15_0.png") ~= nil end,
            600, case.title .. "'s figure")
        t.eq(w:getRandomSpriteState(), enumStateNormal, case.title .. " is at home")

        walker:setPosition(ccp(home.x + case.near[1], home.y + case.near[2]))
        t.waitUntil(function() return w:getRandomSpriteState() == enumStateCatch end, 10,
            case.title .. " starting the chase")
        t.eq(w:getChildrenCount(), 1, case.title .. " shows the chase mark")
        t.step(30)
        t.ok(distance(ccp(w:getPositionX(), w:getPositionY()), home) > 10, case.title .. " left home")

        walker:setPosition(case.away)
        t.waitUntil(function() return w:getRandomSpriteState() == enumStateBack end, 600,
            case.title .. " giving up")
        t.eq(w:getChildrenCount(), 0, "the mark is gone")
        t.ok(distance(ccp(w:getPositionX(), w:getPositionY()), home) > 200, "led beyond 200 points")
        t.waitUntil(function() return w:getRandomSpriteState() == enumStateNormal end, 600,
            case.title .. " coming home")
        t.ok(distance(ccp(w:getPositionX(), w:getPositionY()), home) < 1, case.title .. " stands at home")
        t.ok(demo.hasLine("app.creatures: " .. case.title .. " is giving up"), "the give-up is logged")
        t.step(60)
        t.eq(w:getRandomSpriteState(), enumStateNormal, "the hero far away is not chased again")
    end
end)

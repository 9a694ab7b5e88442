-- Several creatures whose figure archives are missing, downloaded from the dev server at once:
-- monsters of the same figure share one transfer, wanderers ask for theirs without a kind
-- folder, and downloads still owed when a test ends are handed out in the next one (the test
-- kit's fresh state clears the scheduler, the HTTP client's dispatcher with it). The first
-- test leaves its downloads owed on purpose; the second one waits for them.
-- Fixtures: tools/art/make_actor_fixtures.py.
local t = require "testkit"

local data = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") .. "/data/actors"
local cache = FileTools:sharedFileTools():getDownloadDir()
local files = CCFileUtils:sharedFileUtils()
local TAG = 198875

local support = require "support.files"
local readFile, copyFile = support.read, support.copy

local function failures(url)
    local n = 0
    for _, l in ipairs(t.log()) do
        if l == "file " .. url .. " 下载失败, code=404" then n = n + 1 end
    end
    return n
end

os.execute("rm -rf '" .. cache .. "/ms' '" .. cache .. "/bz' '" .. cache .. "/local' '" .. cache .. "'/ab3003*")
os.execute("mkdir -p '" .. cache .. "/local/bz'")
copyFile(data .. "/local/bz/bz00000_dj.plist", cache .. "/local/bz/bz00000_dj.plist")
copyFile(data .. "/local/bz/bz00000_dj.png", cache .. "/local/bz/bz00000_dj.png")
files:purgeCachedEntries()

local root = os.tmpname()
os.remove(root)
os.execute("mkdir -p '" .. root .. "/ms' '" .. root .. "/bz'")
copyFile(data .. "/figures/ms1001.zip", root .. "/ms/ms1001.zip")
copyFile(data .. "/figures/bz4004.zip", root .. "/bz/bz4004.zip")
copyFile(data .. "/figures/ab3003.zip", root .. "/ab3003.zip")
local _, _, httpPort = t.devserver { httpRoot = root }
local base = "http://127.0.0.1:" .. tostring(httpPort) .. "/"
CCGameTools:getInstance():setRootUrl(base)

-- Two monsters of ms1001, one of bz4004, two wanderers of ab3003 and two monsters of ms9999,
-- which the server does not have; all on the running scene.
local function crowd()
    local scene = CCDirector:sharedDirector():getRunningScene()
    local all = {}
    for i, name in ipairs({ "ms1001", "ms1001", "bz4004", "ms9999", "ms9999" }) do
        all[i] = MonsterSprite:create(name)
    end
    all[#all + 1] = RandomSprite:create("ab3003")
    all[#all + 1] = RandomSprite:create("ab3003", enumStopStateLeft, ccp(0, 0), "")
    for i, c in ipairs(all) do
        c:setPosition(ccp(60 * i, 200))
        scene:addChild(c)
    end
    return all
end

t.test("creatures whose archives are missing all stand as placeholders meanwhile", function()
    for i, c in ipairs(crowd()) do
        t.eq(c:getContentSize().width, 24, "creature " .. i .. " is sized like the placeholder")
        t.ok(c:getActionByTag(TAG) ~= nil, "creature " .. i .. " runs the placeholder")
    end
    -- Ends with the downloads on the wire: the next test gets their responses.
end)

t.test("several creatures get their figures, one transfer per archive", function()
    local all = crowd()
    local loaded = function()
        for i = 1, #all do
            local width = all[i]:getContentSize().width
            if i == 4 or i == 5 then
                if width ~= 24 then return false end
            elseif width ~= 40 then
                return false
            end
        end
        return failures(base .. "ms/ms9999.zip") > 0
    end
    t.waitUntil(loaded, 600, "every figure that the server has")
    t.step(10)
    for _, case in ipairs({ { "ms/ms1001.zip", "ms/ms1001.zip" }, { "bz/bz4004.zip", "bz/bz4004.zip" },
                            { "ab3003.zip", "ab3003.zip" } }) do
        local got = readFile(cache .. "/" .. case[1])
        t.ok(got ~= nil, case[1] .. " is in the download cache")
        t.eq(got and #got, #readFile(root .. "/" .. case[2]), case[1] .. " was written once, not appended to")
    end
    t.eq(failures(base .. "ms/ms9999.zip"), 1, "a missing archive fails once for all who wait")
    for i = 4, 5 do
        t.ok(all[i]:getActionByTag(TAG) ~= nil, "the placeholder of a failed figure keeps running")
    end
    all[1]:checkDirection(ccp(-1, 0))
    t.eq(all[1]:getActionState(), enumActionStateLeft, "a loaded monster walks with its sheets")
end)

-- The remote sprite loader as the scripts use it, against the dev server: placeholders first,
-- one download per URL handed to every waiting sprite, sizes kept, failures logged, masked
-- nodes replaced in their parent, and batch downloads.
local t = require "testkit"


local copyFile = require("support.files").copy

local function near(a, b) return math.abs(a - b) < 0.01 end

local function logged(part)
    for _, l in ipairs(t.log()) do
        if l:find(part, 1, true) then return true end
    end
    return false
end

local files = CCFileUtils:sharedFileUtils()
local heroPng = files:fullPathForFilename("hero_walk.png")  -- 192 x 48
local root = os.tmpname()
os.remove(root)
os.execute("mkdir -p '" .. root .. "/img'")
copyFile(heroPng, root .. "/img/hero.png")
copyFile(heroPng, root .. "/img/icon.png")
copyFile(heroPng, root .. "/img/masked.png")
copyFile(heroPng, root .. "/img/batch1.png")
copyFile(heroPng, root .. "/img/batch2.png")
copyFile(heroPng, root .. "/img/batch3.png")
copyFile(heroPng, root .. "/img/batch4.png")
local _, _, httpPort = t.devserver { httpRoot = root }
local base = "http://127.0.0.1:" .. tostring(httpPort)

local tools = CCGameTools:getInstance()
tools:setRootUrl(base)
local cache = FileTools:sharedFileTools():getDownloadDir()
os.execute("rm -rf '" .. cache .. "/img' '" .. cache .. "/fx'")  -- what an earlier run downloaded
CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("hero_walk.plist")

-- How many requests the dev server got for a path (read with the HTTP client itself).
local function hits(path)
    local count
    local r = CCHttpRequest:new()
    r:setRequestType(CCHttpRequest.kHttpGet)
    r:setUrl(base .. "/_dev/hits?path=" .. path)
    r:setResponseCallbackHandle(function(response) count = tonumber(response:getResponseString()) end)
    CCHttpClient:getInstance():send(r)
    r:release()
    t.waitUntil(function() return count ~= nil end, 600)
    return count
end

t.test("the root URL keeps a trailing slash and the save path follows the URL", function()
    t.eq(tools:getSavePath(base .. "/img/hero.png"), cache .. "/img/hero.png")
    t.eq(tools:getSavePath("http://elsewhere.example/a/b.png"), cache .. "/b.png")
end)

t.test("two sprites of one missing file: one download, both get the image", function()
    local size = CCSizeMake(40, 40)
    local a = tools:createSprite("img/hero.png", "0", size)
    local b = tools:createSprite("img/hero.png", "0", size)
    t.eq(a:getContentSize().width, 40, "the empty placeholder has the asked size")
    local scene = CCDirector:sharedDirector():getRunningScene()
    scene:addChild(a)
    scene:addChild(b)
    t.waitUntil(function() return a:getContentSize().width == 192 and b:getContentSize().width == 192 end, 600)
    t.eq(a:getContentSize().width, 192, "the image's own size")
    t.ok(near(a:getContentSize().width * a:getScaleX(), 40), "scaled to keep the placeholder's width")
    t.ok(near(b:getContentSize().height * b:getScaleY(), 40), "and its height")
    t.eq(hits("/img/hero.png"), 1, "one download for both")
    t.ok(io.open(cache .. "/img/hero.png", "rb") ~= nil, "saved under the URL's path")
end)

t.test("a cached file is built at once and scaled to the asked size", function()
    local s = tools:createSprite("img/hero.png", "", CCSizeMake(100, 50))
    t.ok(s:getTexture() ~= nil, "no download")
    t.ok(near(s:getContentSize().width * s:getScaleX(), 100), "width 100")
    t.ok(near(s:getContentSize().height * s:getScaleY(), 50), "height 50")
    local viaUrl = tools:createSpriteWithUrl(base .. "/img/hero.png", "")
    t.ok(viaUrl:getTexture() ~= nil)
    t.ok(logged("createSpriteWithUrl!!!"), "logged")
    local touch = tools:createMySprite("img/hero.png")
    t.eq(tolua.type(touch), "MySprite")
end)

t.test("a missing file on the server leaves the placeholder and logs the URL", function()
    local s = tools:createSprite("img/none.png", "hero_walk.png", CCSizeMake(0, 0))
    CCDirector:sharedDirector():getRunningScene():addChild(s)
    t.eq(s:getContentSize().width, 192, "the placeholder image")
    t.waitUntil(function() return logged("download failed1 " .. base .. "/img/none.png") end, 600)
    t.eq(s:getContentSize().width, 192, "still the placeholder")
    t.ok(io.open(cache .. "/img/none.png", "rb") == nil, "no file")
end)

t.test("a masked node waiting for its image is replaced in its parent", function()
    local parent = CCNode:create()
    CCDirector:sharedDirector():getRunningScene():addChild(parent)
    local masked = tools:createMaskSprite("img/masked.png", "hero_walk_0.png")
    masked:setPosition(ccp(12, 34))
    parent:addChild(masked)
    t.eq(masked:getChildrenCount(), 1, "the clipped placeholder")
    t.waitUntil(function() return parent:getChildren():objectAtIndex(0) ~= masked end, 600)
    t.eq(parent:getChildrenCount(), 1, "one node in its place")
    local now = tolua.cast(parent:getChildren():objectAtIndex(0), "CCNode")
    t.eq(now:getPositionX(), 12)
    t.eq(now:getPositionY(), 34)
end)

t.test("batch downloads: available files are not queued, an empty batch completes at once", function()
    tools:addDownloadFile("img/hero.png")
    t.eq(tools:isNeedDownload(), false)
    local done
    tools:beginDownload(function() end, function(ok) done = ok end)
    t.eq(done, true, "at once")

    tools:addDownloadFile("img/batch1.png")
    tools:addDownloadFile("img/batch2.png")
    t.eq(tools:isNeedDownload(), true)
    local fractions = {}
    done = nil
    tools:beginDownload(function(fraction, speed)
        fractions[#fractions + 1] = fraction
        t.ok(speed >= 0, "speed")
    end, function(ok) done = ok end)
    t.waitUntil(function() return done ~= nil end, 600)
    t.eq(done, true)
    t.eq(tools:isNeedDownload(), false)
    t.ok(#fractions > 0, "progress reported")
    for _, f in ipairs(fractions) do t.ok(f >= 0 and f <= 1, "fraction " .. f) end
    t.ok(io.open(cache .. "/img/batch2.png", "rb") ~= nil, "saved")

    tools:addDownloadFile("img/absent.png")
    done = nil
    tools:beginDownload(function() end, function(ok) done = ok end)
    t.waitUntil(function() return done ~= nil end, 600)
    t.eq(done, false, "a failed file fails the batch")
    t.ok(logged("download failed2222--" .. base .. "/img/absent.png"))
end)


-- These two run in file order: the first leaves its batch on the wire when the test's fresh
-- state clears everything scheduled, the second must still see its progress.
t.test("a batch still running when everything scheduled is cleared", function()
    -- The file is held back so that the batch is still on the wire when the next test begins.
    local switched
    local r = CCHttpRequest:new()
    r:setRequestType(CCHttpRequest.kHttpGet)
    r:setUrl(base .. "/_dev/fault?path=/img/batch3.png&delay=500")
    r:setResponseCallbackHandle(function() switched = true end)
    CCHttpClient:getInstance():send(r)
    r:release()
    t.waitUntil(function() return switched end, 600, "the delay switch")
    tools:addDownloadFile("img/batch3.png")
    tools:beginDownload(function() end, function() end)
    t.eq(tools:isNeedDownload(), true, "left on the wire")
end)

t.test("the next batch reports its progress again", function()
    tools:addDownloadFile("img/batch4.png")
    local fractions, done = 0, nil
    tools:beginDownload(function() fractions = fractions + 1 end, function(ok) done = ok end)
    t.waitUntil(function() return done ~= nil end, 5000, "the batch")
    t.eq(done, true)
    t.ok(fractions > 0, "progress reported after the scheduler was cleared")
end)

t.test("an animated sprite waits for its archive, then plays it and calls the handler", function()
    os.execute("mkdir -p '" .. root .. "/fx'")
    os.execute("cd '" .. root .. "/fx' && cp '" .. heroPng .. "' hero_walk.png && cp '" ..
               files:fullPathForFilename("hero_walk.plist") .. "' hero_walk.plist && " ..
               "python3 -c 'import zipfile; z = zipfile.ZipFile(\"walk.zip\", \"w\"); " ..
               "z.write(\"hero_walk.png\"); z.write(\"hero_walk.plist\"); z.close()' && " ..
               "rm hero_walk.png hero_walk.plist")
    local called
    local sprite = tools:createAnimationSprite("fx/walk.zip", "hero_walk.plist", "", function(path, s)
        called = { path = path, sprite = s }
    end, 0.2)
    CCDirector:sharedDirector():getRunningScene():addChild(sprite)
    t.eq(tolua.type(sprite), "MySprite")
    t.waitUntil(function() return called ~= nil end, 600)
    t.eq(called.path, cache .. "/fx/hero_walk.plist", "the frame list next to the archive")
    t.eq(called.sprite, sprite)
    t.ok(sprite:numberOfRunningActions() > 0, "the animation runs")
    t.ok(io.open(cache .. "/fx/hero_walk.png", "rb") ~= nil, "the archive was unpacked")
end)

os.execute("rm -rf '" .. root .. "'")

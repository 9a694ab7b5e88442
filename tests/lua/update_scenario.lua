-- The update manager as a game script uses it, against the dev server: check, update with a
-- progress handler, then require a module the update brought, which shadows the shipped one,
-- and read a localized text and a file's lines that came with it.
local t = require "testkit"
local storedzip = require "support.storedzip"

local here = debug.getinfo(1, "S").source:gsub("^@", ""):match("^(.*)/[^/]*$")
if here:sub(1, 1) ~= "/" then here = os.getenv("PWD") .. "/" .. here end
CCFileUtils:sharedFileUtils():addSearchPath(here .. "/data/update/shipped")

local function writeFile(path, bytes)
    local f = assert(io.open(path, "wb"))
    f:write(bytes)
    f:close()
end

local root = os.tmpname()
os.remove(root)
os.execute("mkdir -p '" .. root .. "/serve' '" .. root .. "/store'")
writeFile(root .. "/serve/1.0.1.zip", storedzip.bytes {
    {"update_probe.lua", 'return "updated"'},
    {"Text/"},
    {"Text/Localized_zh.zh", '"update.greeting" = "from the update";\n'},
    {"scripts_release/"},
    {"scripts_release/lines.txt", "one\ntwo\r\nthree\n"},
})
local _, _, httpPort = t.devserver { httpRoot = root .. "/serve" }
local base = "http://127.0.0.1:" .. tostring(httpPort)
writeFile(root .. "/serve/version2.json", '{"code":0,"data":[{"bundleVersion":"0.1",' ..
    '"bundleFileUrl":"","resourceVersion":"1.0.2","resourceFileUrl":"' .. base .. '/1.0.1.zip"}]}')
writeFile(root .. "/serve/version.json", '{"code":0,"data":[{"bundleVersion":"0.1",' ..
    '"bundleFileUrl":"","resourceVersion":"1.0.1","resourceFileUrl":"' .. base .. '/1.0.1.zip"}]}')

t.test("check, update with progress, then run what the update brought", function()
    -- A run before this one may have left its record in the settings.
    CCUserDefault:sharedUserDefault():setStringForKey("current-version-code", "")
    t.eq(require("update_probe"), "shipped", "the shipped module first")
    local am = AssetsManager:sharedAssetsManager()
    am:setStoragePath(root .. "/store")
    t.eq(am:getStoragePath(), root .. "/store/", "a slash is appended")
    am:setVersionFileUrl(base .. "/version.json")
    am:setConnectionTimeout(7)
    t.eq(am:getConnectionTimeout(), 7, "stored")
    t.eq(am:getDownPercent(), 0, "no transfer yet")
    t.ok(am:checkUpdate(), "an update is offered")
    t.eq(am:getUpdateNums(), 1, "pending")
    local progress, errors, done = {}, {}, 0
    am:registerScriptHandler(function(p) progress[#progress + 1] = p end, AssetsManager.onProgress)
    am:registerScriptHandler(function(c) errors[#errors + 1] = c end, AssetsManager.onError)
    am:registerScriptHandler(function(...) done = done + 1 + select("#", ...) * 10 end,
        AssetsManager.onSuccess)
    t.ok(am:getScriptHandler(AssetsManager.onSuccess) ~= 0, "registered")
    am:update()
    t.waitUntil(function() return done > 0 or #errors > 0 end, 600)
    t.eq(#errors, 0, "no error")
    t.eq(done, 1, "success once, without arguments")
    t.ok(#progress > 0 and progress[#progress] == 100, "progress up to 100")
    t.eq(am:getResourceVersion(), "1.0.1", "recorded")
    t.eq(am:getUpdateNums(), 0, "nothing pending")
    package.loaded.update_probe = nil
    t.eq(require("update_probe"), "updated", "the updated module shadows the shipped one")
    t.eq(CCLocalizedString("update.greeting"), "from the update", "localized text from the update")
    local lines = CCLocalizedGetDataFromFile("lines.txt")
    t.eq(lines:count(), 3, "three lines, no empty last one")
    t.eq(tolua.cast(lines:objectAtIndex(1), "CCString"):getCString(), "two\r", "carriage return kept")
    t.eq(CCLocalizedGetDataFromFile("no/such/file"):count(), 0, "unreadable: empty")
end)

t.test("a script-owned manager collected during its update is safe", function()
    local am = AssetsManager:new_local()
    am:setStoragePath(root .. "/store")
    am:setVersionFileUrl(base .. "/version2.json")
    t.ok(am:checkUpdate(), "offered again to a fresh manager")
    am:registerScriptHandler(function() end, AssetsManager.onProgress)
    am:unregisterScriptHandler(AssetsManager.onProgress)
    t.eq(am:getScriptHandler(AssetsManager.onProgress), 0, "unregistered")
    am:update()
    am = nil
    collectgarbage()
    collectgarbage()
    t.step(10)
    -- Its queued messages went with it: whatever the thread reached, nothing was recorded.
    t.eq(AssetsManager:sharedAssetsManager():getResourceVersion(), "1.0.1", "nothing recorded")
end)

-- The bundled game's update check at start, against the dev server's update service: the
-- update scene's bar fills, then the title shows the greeting module and the localized text the
-- update brought; the next start finds nothing new; a cut download, a damaged archive, an update
-- for a newer game, a missing archive and a missing server leave the game on the files at hand
-- with a notice.
local t = require "testkit"

local config = require "app.config"
local title = require "app.title"
local update = require "app.update"
local demo = require "support.demo"

local director = CCDirector:sharedDirector()
local utils = CCFileUtils:sharedFileUtils()
local NOTICES = 119891004
local SHIPPED_SUBTITLE = "~  the lantern road  ~"
local UPDATED_SUBTITLE = "~  the lantern road, relit  ~"
local UPDATED_NEWS = "Update 1.0.1: the road lanterns burn again."
local GOING_ON = ": playing on with the files at hand."

-- The test environment turns the update check off; this file is about it.
config.updateUrl = nil

local dataDir = FileTools:sharedFileTools():getDownloadDir() .. "/"
local installed = { "scripts_release/app/greeting.lua", "Text/Localized_zh.zh", "1.0.1.zip" }

local function exists(path)
    local f = io.open(path, "rb")
    if f then f:close() end
    return f ~= nil
end

local function size(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local n = f:seek("end")
    f:close()
    return n
end

local function curl(httpPort, path)
    local p = io.popen("curl -s 'http://127.0.0.1:" .. httpPort .. path .. "'")
    local body = p:read("*a")
    p:close()
    return body
end

-- The game as a fresh install has it: no update files, nothing recorded, no module loaded.
local function freshInstall()
    for _, rel in ipairs(installed) do os.remove(dataDir .. rel) end
    CCUserDefault:sharedUserDefault():setStringForKey("current-version-code", "")
    CCUserDefault:sharedUserDefault():flush()
    utils:purgeCachedEntries()
    package.loaded["app.greeting"] = nil
end

-- Runs the entry script as a launch does.
local function startGame(port, httpPort)
    config.gamePort, config.httpPort = port, httpPort
    dofile(utils:fullPathForFilename("main.lua"))
    return update.current
end

local function titleRunning()
    local scene = director:getRunningScene()
    return scene and scene:getChildByTag(title.LAYER_TAG) and
        scene:getChildByTag(title.LAYER_TAG):getChildByTag(title.TABS_TAG) and scene
end

local function subtitle()
    local layer = titleRunning():getChildByTag(title.LAYER_TAG)
    return tolua.cast(layer:getChildByTag(title.SUBTITLE_TAG), "CCLabelTTF"):getString()
end

-- The texts in the running scene's notice feed (its first child is the menu).
local function notices()
    local layer = director:getRunningScene():getChildByTag(NOTICES)
    local texts = {}
    for i = 1, (layer and layer:getChildrenCount() or 1) - 1 do
        texts[#texts + 1] = tolua.cast(layer:getChildren():objectAtIndex(i), "CCLabelTTF"):getString()
    end
    return table.concat(texts, "\n")
end

-- Steps frames until the update ends; returns the bar's percentage of every frame the update
-- scene was on screen, and the last line shown under it.
local function followUpdate(run)
    local layer = run.scene:getChildByTag(update.LAYER_TAG)
    local bar = tolua.cast(layer:getChildByTag(update.BAR_TAG), "CCProgressTimer")
    local label = tolua.cast(layer:getChildByTag(update.LABEL_TAG), "CCLabelTTF")
    local seen, line = {}, nil
    t.waitUntil(function()
        if director:getRunningScene() == run.scene then
            seen[#seen + 1] = bar:getPercentage()
            line = label:getString()
        end
        return run.finished
    end, 600, "the update ending")
    return seen, line
end

-- Must stay the first test of the file: the localized texts are read once per process, by the
-- first title scene built, and that has to be the one after the update.
t.test("the bar fills to 100, then the title shows the updated module and text", function()
    freshInstall()
    local _, port, httpPort = t.devserver { updates = true }
    local run = startGame(port, httpPort)
    t.eq(run.phase, "updating", "an update was found")
    t.eq(run.count, 1, "one version to install")
    t.step(1)
    t.eq(director:getRunningScene(), run.scene, "the update scene comes before the title")

    local seen, line = followUpdate(run)
    t.ok(#seen >= 2, "the update scene showed for a while: " .. #seen .. " frames")
    for i = 2, #seen do
        t.ok(seen[i] >= seen[i - 1], string.format("the bar never goes back (%s)", table.concat(seen, " ")))
    end
    t.eq(seen[#seen], 100, "full at the end")
    t.eq(line, "Updated to 1.0.1", "the line under the bar")
    t.eq(run.phase, "done", "done without an error")

    t.ok(t.waitUntil(titleRunning, 10, "the title"), "then the title")
    t.eq(subtitle(), UPDATED_SUBTITLE, "the greeting module of the update (it came encrypted)")
    t.eq(require("app.greeting").edition, "update 1.0.1", "the update's copy is the one loaded")
    t.eq(title.TABS[title.NEWS_TAB][2], UPDATED_NEWS, "the News line from the updated texts")
    local layer = titleRunning():getChildByTag(title.LAYER_TAG)
    demo.tapNode(demo.menuItem(layer, title.TABS_TAG, title.NEWS_TAB - 1))
    t.eq(tolua.cast(layer:getChildByTag(title.TAB_TEXT_TAG), "CCLabelTTF"):getString(), UPDATED_NEWS,
        "and on screen when News is chosen")
    t.eq(CCUserDefault:sharedUserDefault():getStringForKey("current-version-code"), "1.0.1", "recorded")
    t.ok(exists(dataDir .. "scripts_release/app/greeting.lua"), "the module is in the data directory")
    t.ok(not exists(dataDir .. "1.0.1.zip"), "the archive is gone")
    t.eq(notices(), "", "no notice")
end)

t.test("a second start finds nothing new and keeps the update", function()
    freshInstall()
    local _, port, httpPort = t.devserver { updates = true }
    local run = startGame(port, httpPort)
    followUpdate(run)
    t.waitUntil(titleRunning, 10, "the title")

    t.clearLog()
    package.loaded["app.greeting"] = nil  -- as a new launch has it
    run = startGame(port, httpPort)
    t.eq(run.phase, "checked", "nothing to download")
    t.eq(run.scene, nil, "no update scene")
    t.step(2)
    t.ok(titleRunning(), "the title at once")
    t.eq(subtitle(), UPDATED_SUBTITLE, "the installed module shadows the shipped one")
    t.ok(demo.hasLine("app.update: checking .* %(resources 1.0.1%)"), "the recorded version was asked about")
    t.ok(demo.hasLine("app.update: no update to download"), "and nothing was found")
    t.eq(curl(httpPort, "/_dev/hits?path=/update/1.0.1.zip"), "1\n", "the archive was fetched once")
    t.step(10)
    t.eq(notices(), "", "no notice")
end)

t.test("a download cut half-way: the files at hand and a notice; the next start resumes", function()
    freshInstall()
    local _, port, httpPort = t.devserver { updates = true }
    t.eq(curl(httpPort, "/_dev/fault?path=/update/1.0.1.zip&cut=1"), "ok\n", "the cut switched on")
    local run = startGame(port, httpPort)
    followUpdate(run)
    t.eq(run.phase, "failed", "the update failed")
    t.ok(t.waitUntil(titleRunning, 10, "the title"), "the title comes anyway")
    t.eq(subtitle(), SHIPPED_SUBTITLE, "with the shipped greeting")
    t.waitUntil(function() return notices() ~= "" end, 30, "the notice")
    t.eq(notices(), "The update could not be downloaded" .. GOING_ON, "the notice")
    t.eq(CCUserDefault:sharedUserDefault():getStringForKey("current-version-code"), "", "nothing recorded")
    local partial = size(dataDir .. "1.0.1.zip")
    t.ok(partial and partial > 0, "the part downloaded is kept: " .. tostring(partial))

    curl(httpPort, "/_dev/fault?path=/update/1.0.1.zip")
    t.clearLog()
    run = startGame(port, httpPort)  -- the shipped greeting is still loaded
    local seen = followUpdate(run)
    t.eq(run.phase, "done", "the second start completes it")
    t.eq(seen[#seen], 100, "full at the end")
    t.waitUntil(titleRunning, 10, "the title")
    t.ok(demo.hasLine("app.update: app.greeting replaced by the update"), "the loaded module forgotten")
    t.eq(subtitle(), UPDATED_SUBTITLE, "and the update's copy in effect")
    t.ok(not exists(dataDir .. "1.0.1.zip"), "the archive is gone")
end)

-- Updates that cannot be installed, each from a version file and an archive of the test's own.
local broken = {
    { what = "a damaged archive", archive = "PK\3\4 this is no archive",
      notice = "The update archive is damaged" },
    { what = "an update for a newer game", bundleVersion = "99", archive = "",
      notice = "The update needs a newer version of the game" },
    { what = "an archive the server does not have", notice = "The update could not be downloaded" },
}
t.test("updates that cannot be installed: nothing installed, the files at hand, a notice", function()
    local root = os.tmpname()
    os.remove(root)
    os.execute("mkdir -p '" .. root .. "/update'")
    local _, port, httpPort = t.devserver { httpRoot = root }
    for _, case in ipairs(broken) do
        freshInstall()
        local f = assert(io.open(root .. "/update/version.json", "wb"))
        f:write('{"code":0,"data":[{"bundleVersion":"' .. (case.bundleVersion or "0") ..
            '","bundleFileUrl":"","resourceVersion":"1.0.1",' ..
            '"resourceFileUrl":"http://127.0.0.1:' .. httpPort .. '/update/1.0.1.zip"}]}')
        f:close()
        os.remove(root .. "/update/1.0.1.zip")
        if case.archive then
            f = assert(io.open(root .. "/update/1.0.1.zip", "wb"))
            f:write(case.archive)
            f:close()
        end
        local run = startGame(port, httpPort)
        followUpdate(run)
        t.eq(run.phase, "failed", case.what .. ": the update failed")
        t.ok(t.waitUntil(titleRunning, 10, "the title"), case.what .. ": the title comes anyway")
        t.eq(subtitle(), SHIPPED_SUBTITLE, case.what .. ": with the shipped greeting")
        t.waitUntil(function() return notices() ~= "" end, 30, "the notice")
        t.eq(notices(), case.notice .. GOING_ON, case.what .. ": the notice")
        t.eq(CCUserDefault:sharedUserDefault():getStringForKey("current-version-code"), "",
            case.what .. ": nothing recorded")
    end
    os.execute("rm -rf '" .. root .. "'")
end)

t.test("no update server: the game starts at once with what it ships, and says so", function()
    freshInstall()
    local _, port, httpPort = t.devserver()
    t.stopDevserver(port)
    local run = startGame(port, httpPort)
    t.eq(run.scene, nil, "no update scene")
    t.step(2)
    t.ok(titleRunning(), "the title at once")
    t.eq(subtitle(), SHIPPED_SUBTITLE, "the shipped greeting")
    t.ok(utils:fullPathForFilename("Text/Localized_zh.zh"):find("/res/engine/Text/Localized_zh.zh$"),
        "the shipped texts are the ones found")
    t.waitUntil(function() return notices() ~= "" end, 30, "the notice")
    t.eq(notices(), "The update service did not answer" .. GOING_ON, "the notice")
    t.ok(demo.hasLine("app.update: the update service did not answer %(error 1%)"), "logged")
end)

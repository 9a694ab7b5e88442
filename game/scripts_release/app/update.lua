-- The update check at start, before the title: the game asks the update service (the version
-- file on the dev server's HTTP side) whether newer resources exist. When there are none, or the
-- service does not answer, the title comes at once; when there are, the update scene shows a
-- progress bar while the archives download and unpack into the data directory, whose files then
-- shadow the shipped ones (modules and the localized texts alike). A failed update leaves the
-- game as it was and says so in a short notice on the title.
local config = require "app.config"
local backdrop = require "app.backdrop"

local M = {}

M.name = "app.update"

-- Tags of the update scene's parts (the layer is the scene's only child).
M.LAYER_TAG = 1
M.HEADING_TAG = 2
M.TROUGH_TAG = 3
M.BAR_TAG = 4
M.LABEL_TAG = 5

M.BAR_Y = 300
M.HOLD = 0.6              -- seconds the finished bar stays before the title comes
M.NOTICE_WAIT = 2         -- seconds a notice waits for its scene to come up
M.NOTICE_COLOR = "0xffb464"
M.NOTICE_X, M.NOTICE_Y = 480, 150

-- What the notice says when the check or the update failed, by error code.
M.CHECK_FAILED = "The update service did not answer"
M.FAILURES = {
    [AssetsManager.kCreateFile] = "The update could not be stored",
    [AssetsManager.kNetwork] = "The update could not be downloaded",
    [AssetsManager.kUncompress] = "The update archive is damaged",
    [4] = "The update needs a newer version of the game",
}
M.GOING_ON = ": playing on with the files at hand."

local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

-- The data directory, where downloads and updates go; made when it is missing.
local function dataDirectory()
    local tools = FileTools:sharedFileTools()
    local dir, root = tools:getDownloadDir(), tools:getStorageDir()
    if #dir > #root + 1 and dir:sub(1, #root + 1) == root .. "/" then
        tools:createDir(dir:sub(#root + 2))
    end
    return dir
end

-- Modules already loaded that the update replaced are forgotten, so the next require runs the
-- new copy (scripts go to "scripts_release/" of the storage path).
local function forgetUpdatedModules(storage)
    local utils, names = CCFileUtils:sharedFileUtils(), {}
    for name in pairs(package.loaded) do
        if type(name) == "string" and name:match("^app%.") then names[#names + 1] = name end
    end
    for _, name in ipairs(names) do
        if utils:isFileExist(storage .. "scripts_release/" .. name:gsub("%.", "/") .. ".lua") then
            package.loaded[name] = nil
            log("%s: %s replaced by the update", M.name, name)
        end
    end
end

-- Shows `text` in the notice feed of `scene` once it is the running scene (a scene handed to
-- replaceScene runs from the next frame); gives up when it does not come up.
function M.notice(text, scene)
    local director = CCDirector:sharedDirector()
    local scheduler = director:getScheduler()
    local waited, entry = 0, nil
    entry = scheduler:scheduleScriptFunc(function(dt)
        waited = waited + dt
        local running = director:getRunningScene()
        if running and (scene == nil or running == scene) then
            scheduler:unscheduleScriptEntry(entry)
            CCNoticeLayer:sharedNoticeLayer():showMsgCont(text, M.NOTICE_COLOR, M.NOTICE_X,
                M.NOTICE_Y)
        elseif waited > M.NOTICE_WAIT then
            scheduler:unscheduleScriptEntry(entry)
        end
    end, 0, false)
end

local function progressText(run, percent)
    local speed = run.manager:getDownloadSpeed()
    local updates = run.count == 1 and "1 update" or (run.count .. " updates")
    if speed > 0 then
        return string.format("Downloading %s  -  %d%%  -  %.1f KB/s", updates, percent, speed / 1024)
    end
    return string.format("Downloading %s  -  %d%%", updates, percent)
end

-- The update scene: the moor behind a heading, the bar in its trough and the line below it.
function M.createScene(run)
    local scene = CCScene:create()
    local size = CCDirector:sharedDirector():getVisibleSize()
    local layer = CCLayer:create()
    scene:addChild(layer, 0, M.LAYER_TAG)
    layer:addChild(backdrop.create(size), 0)

    local heading = CCLabelTTF:create("Updating the moor", config.titleFont, 44)
    heading:setFontFillColor(ccc3(250, 212, 118), false)
    heading:enableStroke(ccc3(58, 30, 12), 2, true)
    heading:setPosition(ccp(size.width / 2, M.BAR_Y + 70))
    layer:addChild(heading, 1, M.HEADING_TAG)

    local trough = CCSprite:create("update_trough.png")
    if trough then
        trough:setPosition(ccp(size.width / 2, M.BAR_Y))
        layer:addChild(trough, 1, M.TROUGH_TAG)
    end
    local fill = CCSprite:create("update_bar.png")
    if fill then
        local bar = CCProgressTimer:create(fill)
        bar:setType(kCCProgressTimerTypeBar)
        bar:setMidpoint(ccp(0, 0.5))
        bar:setBarChangeRate(ccp(1, 0))
        bar:setPercentage(0)
        bar:setPosition(ccp(size.width / 2, M.BAR_Y))
        layer:addChild(bar, 2, M.BAR_TAG)
        run.bar = bar
    end

    local label = CCLabelTTF:create(progressText(run, 0), config.uiFont, 20)
    label:setFontFillColor(ccc3(226, 220, 236), true)
    label:setPosition(ccp(size.width / 2, M.BAR_Y - 44))
    layer:addChild(label, 1, M.LABEL_TAG)
    run.label = label
    run.scene = scene
    return scene
end

-- Ends the run once: `onDone(code)` starts the next scene (the title) and returns it; a failure
-- is then told in a notice there.
local function finish(run, code)
    if run.finished then return end
    run.finished = true
    if run.holdEntry then
        CCDirector:sharedDirector():getScheduler():unscheduleScriptEntry(run.holdEntry)
        run.holdEntry = nil
    end
    run.next = run.onDone(code)
    if code then M.notice((M.FAILURES[code] or M.CHECK_FAILED) .. M.GOING_ON, run.next) end
end

local function onError(run, code)
    if M.current ~= run then return end
    if run.phase == "updating" then
        log("%s: the update failed (error %d)", M.name, code)
        run.phase = "failed"
        finish(run, code)
    elseif run.phase == "checked" then
        -- The check's own error arrives a frame after checkUpdate said no: the title is up by
        -- then, and the notice goes there.
        log("%s: the update service did not answer (error %d)", M.name, code)
        run.phase = "failed"
        if run.next then M.notice(M.CHECK_FAILED .. M.GOING_ON, run.next) end
    end
end

local function onProgress(run, percent)
    if M.current ~= run or run.phase ~= "updating" then return end
    if run.bar then run.bar:setPercentage(percent) end
    run.label:setString(progressText(run, percent))
end

local function onSuccess(run)
    if M.current ~= run or run.phase ~= "updating" then return end
    run.phase = "done"
    local version = run.manager:getResourceVersion()
    forgetUpdatedModules(run.manager:getStoragePath())
    log("%s: resources updated to %s", M.name, version)
    if run.bar then run.bar:setPercentage(100) end
    run.label:setString("Updated to " .. version)
    local scheduler = CCDirector:sharedDirector():getScheduler()
    run.holdEntry = scheduler:scheduleScriptFunc(function() finish(run, nil) end, M.HOLD, false)
end

-- Checks for updates and calls onDone(errorCode or nil) when the game may go on: at once when
-- there is nothing to download (or no service), after the update scene otherwise. onDone
-- starts the next scene and returns it. The check blocks for as long as the version file takes
-- (the update manager bounds the wait).
function M.start(onDone)
    local url = config.versionFileUrl()
    local am = AssetsManager:new_local()
    local run = { manager = am, onDone = onDone, phase = "checking", count = 0 }
    M.current = run
    if not url or url == "" then
        log("%s: no update service configured", M.name)
        run.phase = "checked"
        finish(run, nil)
        return run
    end
    local storage = dataDirectory()
    am:setStoragePath(storage)
    -- Files the game reads with CCLocalizedGetDataFromFile look in the same place.
    AssetsManager:sharedAssetsManager():setStoragePath(storage)
    am:setVersionFileUrl(url)
    am:registerScriptHandler(function(code) onError(run, code) end, AssetsManager.onError)
    am:registerScriptHandler(function(percent) onProgress(run, percent) end, AssetsManager.onProgress)
    am:registerScriptHandler(function() onSuccess(run) end, AssetsManager.onSuccess)

    local installed = am:getResourceVersion()
    log("%s: checking %s (resources %s)", M.name, url, installed ~= "" and installed or "as shipped")
    if not am:checkUpdate() then
        log("%s: no update to download", M.name)
        run.phase = "checked"
        finish(run, nil)
        return run
    end
    run.count = am:getUpdateNums()
    log("%s: %d update(s) to download", M.name, run.count)
    run.phase = "updating"
    require("app.scenes").show(M.createScene(run))
    am:update()
    return run
end

return M

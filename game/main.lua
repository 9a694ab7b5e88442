-- Entry script of the bundled demo game (run by the client at launch, never encrypted).

-- Script errors inside handlers are reported here (the engine's bridge calls this).
function __G__TRACKBACK__(msg)
    print("----------------------------------------")
    print("LUA ERROR: " .. tostring(msg) .. "\n")
    print(debug.traceback())
    print("----------------------------------------")
    return msg
end

print("main.lua: starting the demo game")

-- The engine's widgets look up their art under fixed names ("res/effect/progress.plist", the
-- loading overlay's spinner); the game's versions of those files live in res/engine/, which
-- goes on the search path here (once, however often this script runs).
local function addEngineArt()
    local utils = CCFileUtils:sharedFileUtils()
    local marker = "engine/res/effect/progress.plist"
    local found = utils:fullPathForFilename(marker)
    local folder = found:sub(1, 1) == "/" and found:sub(-#marker) == marker and found:sub(1, -#marker - 1)
    if not folder then
        print("main.lua: no " .. marker .. ", the engine's widgets draw without the game's art")
        return
    end
    folder = folder .. "engine/"
    utils:removeSearchPath(folder)
    utils:addSearchPath(folder)
end
addEngineArt()

-- Hot reload (brightmoor --watch): after a module was run again, the scene on screen is built
-- again from the new code — the map scene keeps its link to the server, anything else goes
-- back to the title.
function __HOT_RELOAD__(name)
    local director = CCDirector:sharedDirector()
    local map = package.loaded["app.map"]
    local current = type(map) == "table" and map.current
    print("main.lua: " .. name .. " reloaded, building the scene again")
    if current and director:getRunningScene() == current.scene then
        director:replaceScene(map.createScene(current.link))
    else
        director:replaceScene(require("app.title").createScene())
    end
end

-- The update check comes first; the title follows at once when there is nothing to download
-- (or no update service), else once the update scene is done. A failed update is told on the
-- title in a short notice.
local function startTitle()
    local title = require "app.title"
    print(string.format("main.lua: required %s (%s)", title.name, title.greeting))
    local scene = require("app.scenes").show(title.createScene())
    print("main.lua: first scene running")
    return scene
end

require("app.update").start(startTitle)

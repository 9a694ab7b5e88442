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

local title = require "app.title"
print(string.format("main.lua: required %s (%s)", title.name, title.greeting))

local scene = title.createScene()
local director = CCDirector:sharedDirector()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
print("main.lua: first scene running")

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

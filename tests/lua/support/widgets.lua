-- Shared by the widget scenario files. Load it with
--   local w = dofile(debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") .. "/support/widgets.lua")
-- w.test(name, fn) runs fn in a new empty running scene, so no test sees the nodes, touch
-- handlers or overlays of the one before; w.scene() is that scene. The widget fixtures
-- (data/widgets: red.png, masks.plist, res/effect/progress.plist) are on the search path.
local t = require "testkit"
local M = {}

local here = debug.getinfo(1, "S").source:match("^@(.*)/support/[^/]*$")
if here:sub(1, 1) ~= "/" then here = os.getenv("PWD") .. "/" .. here end
M.data = here .. "/data/widgets"
CCFileUtils:sharedFileUtils():addSearchPath(M.data)

function M.scene()
    return CCDirector:sharedDirector():getRunningScene()
end

function M.test(name, fn)
    t.test(name, function()
        CCDirector:sharedDirector():replaceScene(CCScene:create())
        t.step(1)
        fn()
    end)
end

return M

-- Shared by the widget scenario files: local w = require "support.widgets".
-- w.test is t.test (every test runs in a new empty running scene, so no test sees the nodes,
-- touch handlers or overlays of the one before); w.scene() is that scene. The widget fixtures
-- (data/widgets: red.png, masks.plist, res/effect/progress.plist) are on the search path.
local t = require "testkit"
local M = {}

-- The chunk's name is its path, with "@" in front when loaded by file name.
local here = debug.getinfo(1, "S").source:gsub("^@", ""):match("^(.*)/support/[^/]*$")
if here:sub(1, 1) ~= "/" then here = os.getenv("PWD") .. "/" .. here end
M.data = here .. "/data/widgets"
CCFileUtils:sharedFileUtils():addSearchPath(M.data)

function M.scene()
    return CCDirector:sharedDirector():getRunningScene()
end

M.test = t.test

return M

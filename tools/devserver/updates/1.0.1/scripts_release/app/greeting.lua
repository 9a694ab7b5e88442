-- The line under the game's name on the title scene, as resource update 1.0.1 brings it: this
-- copy lands in the data directory and shadows the module the game shipped with.
local M = {}

M.name = "app.greeting"
M.edition = "update 1.0.1"
M.subtitle = "~  the lantern road, relit  ~"

return M

-- The line under the game's name on the title scene. Resource updates may bring a newer copy of
-- this module (the dev server's demo update does); the copy in the data directory then shadows
-- this one.
local M = {}

M.name = "app.greeting"
M.edition = "as shipped"
M.subtitle = "~  the lantern road  ~"

return M

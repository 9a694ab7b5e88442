-- Settings of the demo game, in one place.
-- The game server is the one the shipped build names (BM_GAME_HOST / BM_GAME_PORT, the local
-- dev server by default); a test or a developer may change these before the title scene is built.
local M = {}

M.gameHost = "127.0.0.1"
M.gamePort = 7000

-- The name the client introduces itself with in the hello message.
M.playerName = "lantern-bearer"

-- Seconds between clock requests once the server has answered the first one.
M.timeRequestInterval = 10

-- Seconds to wait for the key exchange before the server is taken for gone.
M.handshakeTimeout = 5

-- Fonts (fontconfig family names; "-Bold" picks the bold face).
M.titleFont = "DejaVu Serif-Bold"
M.textFont = "DejaVu Serif"
M.uiFont = "DejaVu Sans"

return M

-- Settings of the demo game, in one place.
-- The game server is the one the shipped build names (BM_GAME_HOST / BM_GAME_PORT, the local
-- dev server by default); a test or a developer may change these before the title scene is built.
local M = {}

M.gameHost = "127.0.0.1"
M.gamePort = 7000

-- The account the client logs in with: the dev server's demo account unless the environment
-- names another (BRIGHTMOOR_ACCOUNT, BRIGHTMOOR_PASSWORD). The login screen remembers the
-- account name the player chose; the password is never stored.
M.account = os.getenv("BRIGHTMOOR_ACCOUNT") or "lantern-bearer"
M.password = os.getenv("BRIGHTMOOR_PASSWORD") or "moorlight"

-- The game port can come from the environment too (BRIGHTMOOR_GAME_PORT; make run sets it).
M.gamePort = tonumber(os.getenv("BRIGHTMOOR_GAME_PORT") or "") or M.gamePort

-- The dev server's HTTP folder, where figures that are not shipped are downloaded from
-- (BRIGHTMOOR_HTTP_PORT; make run serves it on 8765).
M.httpPort = tonumber(os.getenv("BRIGHTMOOR_HTTP_PORT") or "") or 8765
function M.httpBase()
    return string.format("http://%s:%d/", M.gameHost, M.httpPort)
end

-- The version file of the update service, on the same HTTP side (the dev server serves it with
-- --demo-updates, as make run starts it). The check runs at every start, before the title.
-- BRIGHTMOOR_UPDATE_URL names another version file; empty, it turns the check off (the
-- scenario tests run so, all but those of the update).
M.updateUrl = os.getenv("BRIGHTMOOR_UPDATE_URL")
function M.versionFileUrl()
    return M.updateUrl or (M.httpBase() .. "update/version.json")
end

-- The server list of the login screen (made when it is shown, so a changed gamePort counts).
function M.serverList()
    return {
        { name = "Lantern moor (local)", host = M.gameHost, port = M.gamePort },
        { name = "Far moor (closed)", host = "127.0.0.1", port = 1 },
    }
end

-- Seconds between clock requests once the server has answered the first one.
M.timeRequestInterval = 10

-- Seconds to wait for the key exchange before the server is taken for gone.
M.handshakeTimeout = 5

-- Fonts (fontconfig family names; "-Bold" picks the bold face).
M.titleFont = "DejaVu Serif-Bold"
M.textFont = "DejaVu Serif"
M.uiFont = "DejaVu Sans"

return M

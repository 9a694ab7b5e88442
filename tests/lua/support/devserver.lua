-- For scenario files written before the test kit ran the dev server itself; new files call
-- t.devserver() and t.stopDevserver(port) directly. start(options) returns a handle, the game
-- port and the HTTP port (nil when the server did not come up); stop(handle) ends it at once.
-- They serve the build settings' demo account, M.account with M.password; M.sessionKeys(nonce)
-- derives a session's keys from that password as the key hand-over does.
local t = require "testkit"
local M = {}

M.account = "lantern-bearer"
M.password = "moorlight"

function M.sessionKeys(nonce, password)
    password = password or M.password
    return hmacSha1(password, "brightmoor client to server " .. nonce):sub(1, 32),
        hmacSha1(password, "brightmoor server to client " .. nonce):sub(1, 32)
end

function M.start(options)
    local ok, _, port, httpPort = pcall(t.devserver, options)
    if not ok then return nil end
    return port, port, httpPort
end

function M.stop(handle)
    if handle then pcall(t.stopDevserver, handle) end
end

return M

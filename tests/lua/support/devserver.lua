-- For scenario files written before the test kit ran the dev server itself; new files call
-- t.devserver() and t.stopDevserver(port) directly. start(options) returns a handle, the game
-- port and the HTTP port (nil when the server did not come up); stop(handle) ends it at once.
local t = require "testkit"
local M = {}

function M.start(options)
    local ok, _, port, httpPort = pcall(t.devserver, options)
    if not ok then return nil end
    return port, port, httpPort
end

function M.stop(handle)
    if handle then pcall(t.stopDevserver, handle) end
end

return M

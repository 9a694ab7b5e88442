-- Runs the dev server of the same build for scenario tests. Load it with
--   local devserver = dofile(debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") ..
--                            "/support/devserver.lua")
-- start() returns the server's pid and port (the port is nil when it did not come up);
-- stop(pid) ends it.
local M = {}

-- The dev server sits beside the client binary.
local function clientDir()
    local p = io.popen("readlink -f /proc/$PPID/exe")
    local exe = p:read("*l")
    p:close()
    return exe and exe:match("^(.*)/[^/]*$")
end

function M.start()
    local out = os.tmpname()
    local p = io.popen("'" .. clientDir() .. "/brightmoor-devserver' --port 0 > '" .. out ..
        "' 2>/dev/null & echo $!")
    local pid = p:read("*l")
    p:close()
    local port
    for _ = 1, 200 do
        local f = io.open(out, "r")
        local line = f and f:read("*l")
        if f then f:close() end
        if line then
            port = tonumber(line:match("listening on (%d+)"))
            break
        end
        os.execute("sleep 0.01")
    end
    os.remove(out)
    return pid, port
end

function M.stop(pid)
    if pid then os.execute("kill " .. pid .. " 2>/dev/null") end
end

return M

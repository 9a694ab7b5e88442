-- Runs the dev server of the same build for scenario tests. Load it with
--   local devserver = dofile(debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") ..
--                            "/support/devserver.lua")
-- start(options) returns the server's pid, its game port and its HTTP port (the ports are nil
-- when it did not come up); options.httpRoot names the folder the HTTP side serves.
-- stop(pid) ends it.
local M = {}

-- The dev server sits beside the client binary.
local function clientDir()
    local p = io.popen("readlink -f /proc/$PPID/exe")
    local exe = p:read("*l")
    p:close()
    return exe and exe:match("^(.*)/[^/]*$")
end

local function quoted(s)
    return "'" .. s:gsub("'", "'\\''") .. "'"
end

function M.start(options)
    options = options or {}
    local out = os.tmpname()
    local args = " --port 0 --http-port 0"
    if options.httpRoot then args = args .. " --http-root " .. quoted(options.httpRoot) end
    local p = io.popen(quoted(clientDir() .. "/brightmoor-devserver") .. args .. " > " ..
        quoted(out) .. " 2>/dev/null & echo $!")
    local pid = p:read("*l")
    p:close()
    local port, httpPort
    for _ = 1, 200 do
        local f = io.open(out, "r")
        local text = f and f:read("*a")
        if f then f:close() end
        if text and text:find("http on %d+\n") then
            port = tonumber(text:match("listening on (%d+)"))
            httpPort = tonumber(text:match("http on (%d+)"))
            break
        end
        os.execute("sleep 0.01")
    end
    os.remove(out)
    return pid, port, httpPort
end

function M.stop(pid)
    if pid then os.execute("kill " .. pid .. " 2>/dev/null") end
end

return M

-- Plain file helpers of the scenario files: whole files read and copied byte for byte.
--   local files = require "support.files"
--   files.read(path)      -- the bytes, or nil when the file cannot be opened
--   files.copy(from, to)  -- raises when either side cannot be opened
local M = {}

function M.read(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local bytes = f:read("*a")
    f:close()
    return bytes
end

function M.copy(from, to)
    local bytes = assert(M.read(from), "cannot read " .. from)
    local o = assert(io.open(to, "wb"))
    o:write(bytes)
    o:close()
end

return M

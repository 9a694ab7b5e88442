-- Small checks the game's scenario files share:
--   local checks = require "support.checks"
--   checks.near(c, want, tolerance)  -- the first three components of c within tolerance of want
--   checks.hasLine(pattern)          -- a line of the test's log matches the Lua pattern
local t = require "testkit"
local M = {}

function M.near(c, want, tolerance)
    for i = 1, 3 do
        if math.abs(c[i] - want[i]) > tolerance then return false end
    end
    return true
end

function M.hasLine(pattern)
    for _, line in ipairs(t.log()) do
        if line:find(pattern) then return true end
    end
    return false
end

return M

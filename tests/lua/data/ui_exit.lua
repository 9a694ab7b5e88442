-- A script ends the process with CCApplication:exit; the status is truncated toward zero and
-- nothing after the call runs (the runner's summary line never comes).
local t = require "testkit"

t.test("before the exit", function()
    t.ok(true)
end)

t.test("exit ends the process", function()
    io.stdout:flush()
    CCApplication:sharedApplication():exit(7.9)
    print("still running after exit")
end)

-- Fixture for shell_testkit_reports_failures: failures stay inside their own test, the run
-- goes on, and the summary and exit status tell. Not a test of its own (it lives in data/).
local t = require "testkit"

t.test("before the failure", function()
    t.ok(true)
end)

t.test("failing ok", function()
    t.ok(false, "the value was false")
    error("not reached")
end)

t.test("failing eq", function()
    t.eq(#{1, 2}, 3, "sizes")
end)

t.test("raising", function()
    local nothing = nil
    if not nothing then error("boom") end
end)

t.test("after the failures", function()
    t.eq({a = 1, b = {2, 3}}, {a = 1, b = {2, 3}}, "tables compare by content")
end)

t.test("bad touch phase", function()
    t.touch("sideways", 1, 10, 10)
end)

t.test("waiting in vain", function()
    t.waitUntil(function() return false end, 5, "the door opening")
end)

t.test("a dev server with an unknown option", function()
    t.devserver({ port = 1 })
end)

error("top level broke")

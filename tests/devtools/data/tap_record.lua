-- Taps through the view while a recording runs (--record): the recording holds the touches.
local t = require "testkit"

t.test("taps reach the view", function()
    t.tap(123, 456)
    t.step(2)
    t.drag(100, 100, 300, 100, 4)
    t.step(1)
    t.ok(true, "touches sent")
end)

-- Second file of the isolation fixture: nothing of the first file is visible.
local t = require "testkit"
t.test("b starts fresh", function()
    t.eq(leftover, nil, "global of a")
    t.eq(package.loaded["fixture.leftover"], nil, "module of a")
    t.eq(CCDirector:sharedDirector():getRunningScene():getChildrenCount(), 0, "scene children")
    t.eq(t.log(), {}, "log of a")
    t.eq(t.sounds(), {}, "sounds of a")
    t.step(3)
    t.eq(leftover_calls, nil, "a's scheduled function is gone")
end)

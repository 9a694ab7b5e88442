-- The scene tree as the scripts reach it (the live child list, deep trees, stencils) and the
-- script host's calling forms, in the running client.
local t = require "testkit"

local function logHas(text)
    for _, line in ipairs(t.log()) do
        if string.find(line, text, 1, true) then
            return true
        end
    end
    return false
end

t.test("a child taken out through getChildren() leaves its parent, which may then go", function()
    local scene = CCDirector:sharedDirector():getRunningScene()
    for _, takeOut in ipairs({
        function(list, child) list:removeObject(child) end,
        function(list) list:removeAllObjects() end,
        function(list, child) list:removeObjectAtIndex(list:indexOfObject(child)) end,
        function(list) list:removeLastObject() end,
    }) do
        local child = CCNode:create()
        child:retain()
        local parent = CCNode:create()
        scene:addChild(parent)
        parent:addChild(child)
        t.ok(child:isRunning(), "on stage")
        takeOut(parent:getChildren(), child)
        t.eq(child:getParent(), nil, "no parent link")
        t.ok(not child:isRunning(), "left the stage")
        parent:removeFromParent()
        parent = nil
        collectgarbage("collect")
        t.step(1)  -- the frame's pool lets the parent go
        t.eq(child:getParent(), nil, "still none")
        child:removeFromParent()
        t.eq(child:convertToWorldSpace(CCPointMake(3, 4)).x, 3, "its own transform only")
        scene:addChild(child)
        t.eq(child:getParent(), scene, "can join another parent")
        child:release()
    end
end)

t.test("what a script adds to the child list is not drawn and makes no loop", function()
    local scene = CCDirector:sharedDirector():getRunningScene()
    local root = CCNode:create()
    local child = CCNode:create()
    scene:addChild(root)
    root:addChild(child)
    child:addChild(CCNode:create())
    child:getChildren():addObject(root)  -- an ancestor in the list
    root:getChildren():addObject(CCArray:create())
    t.step(2)
    t.eq(root:getParent(), scene, "the tree is as addChild made it")
    child:getChildren():removeObject(root)
end)

t.test("trees deeper than the limit are refused with a log line", function()
    local top = CCNode:create()
    local leaf = top
    local depth = 1
    for _ = 1, 1500 do
        local n = CCNode:create()
        leaf:addChild(n)
        if n:getParent() ~= leaf then
            break
        end
        leaf = n
        depth = depth + 1
    end
    t.eq(depth, 1000, "levels built")
    t.ok(logHas("deeper than 1000 levels"), "the refusal is logged")
    CCDirector:sharedDirector():getRunningScene():addChild(top)
    t.step(1)
end)

t.test("a clipping node's stencil cannot be the node or an ancestor", function()
    local scene = CCDirector:sharedDirector():getRunningScene()
    local clip = CCClippingNode:create()
    scene:addChild(clip)
    clip:setStencil(clip)
    t.eq(clip:getStencil(), nil, "itself")
    clip:setStencil(scene)
    t.eq(clip:getStencil(), nil, "an ancestor")
    t.ok(logHas("setStencil: the stencil can't be the clipping node or one of its ancestors"),
         "logged")
    local stencil = CCNode:create()
    clip:setStencil(stencil)
    t.eq(clip:getStencil(), stencil, "another node")
    t.step(1)
end)

t.test("calling a class table returns what new_local returns", function()
    local viaCall, hostA = GameConnection("127.0.0.2", 1)
    local viaNew, hostB = GameConnection:new_local("127.0.0.2", 1)
    t.ok(viaCall ~= nil and viaNew ~= nil, "both made a connection")
    t.eq(hostA, "127.0.0.2", "the call form pushes the host back")
    t.eq(hostB, hostA, "as new_local does")
end)

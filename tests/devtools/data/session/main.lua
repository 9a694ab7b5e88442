-- A small session for the record and replay checks: it connects to the dev server named by
-- SESSION_PORT, sends an echo frame every ten frames, paints a box with what comes back,
-- moves a marker with the frame's delta time and marks touches. SESSION_VARIANT=1 sends
-- different echo bodies (a session that no longer matches its recording).
local port = tonumber(os.getenv("SESSION_PORT") or "") or 1
local variant = os.getenv("SESSION_VARIANT") == "1"

local scene = CCScene:create()
local layer = CCLayerColor:create(ccc4(20, 24, 40, 255))
scene:addChild(layer)
local box = CCLayerColor:create(ccc4(0, 0, 0, 255), 200, 200)
box:setPosition(380, 220)
layer:addChild(box)
local marker = CCLayerColor:create(ccc4(240, 240, 240, 255), 20, 20)
marker:setPosition(0, 40)
layer:addChild(marker)
local touched = CCLayerColor:create(ccc4(250, 60, 60, 255), 60, 60)
touched:setPosition(60, 500)
touched:setVisible(false)
layer:addChild(touched)

layer:registerScriptTouchHandler(function(event, x, y)
    print(string.format("session: touch %s at %d,%d", event, x, y))
    if event == "began" then touched:setVisible(not touched:isVisible()) end
    return true
end)
layer:setTouchEnabled(true)
CCDirector:sharedDirector():runWithScene(scene)

local conn = GameConnection:sharedGameConnection("127.0.0.1", port)
print("session: connect " .. conn:connect())
conn:start()

local frame, sent = 0, 0
CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function(dt)
    frame = frame + 1
    marker:setPositionX(marker:getPositionX() + dt * 300)
    if frame % 10 == 0 and sent < 6 then
        sent = sent + 1
        local p = ProtocolPacket:new()
        p:type(20)
        p:writeInt(variant and sent * 7 or sent * 40)
        conn:sendPacket(p)
        p:release()
    end
    if conn:getState() ~= GameConnection.CONNECTION_STATE_OPEN then return end
    for _ = 1, 8 do
        local p = conn:getPacket()
        if not p then break end
        if p:type() == 21 then
            local v = p:readInt()
            print(string.format("session: echo %d", v))
            box:setColor(ccc3(v % 256, (v * 3) % 256, 255 - v % 256))
        else
            print(string.format("session: packet of type %d, %d bytes", p:type(), p:size()))
        end
        p:release()
    end
end, 0, false)

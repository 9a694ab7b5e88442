-- The network inspector (run with --trace-net): every frame sent and received is one log line
-- with its direction, type, bytes on the wire, encryption, sequence number and the first 64
-- bytes of the plain packet.
local t = require "testkit"

local devserver = dofile(debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") ..
                         "/../lua/support/devserver.lua")

local function send(conn, kind, text)
    local p = ProtocolPacket:new()
    p:type(kind)
    if text then p:writeString(text) end
    conn:sendPacket(p)
    p:release()
end

-- Steps frames until a packet arrives (the I/O thread works meanwhile).
local function nextPacket(conn)
    return t.waitUntil(function() return conn:getPacket() end, 600, "a packet")
end

local function lines(pattern)
    local found = {}
    for _, line in ipairs(t.log()) do
        if line:find(pattern) then found[#found + 1] = line end
    end
    return found
end

local function hex(text)
    return (text:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end

local sendKey, readKey

t.test("every frame of a session is one line, encrypted ones with their sequence number, no key", function()
    local pid, port = devserver.start()
    t.ok(port ~= nil, "dev server up")
    local conn = GameConnection:sharedGameConnection("127.0.0.1", port)
    t.eq(conn:connect(), 0, "connected")
    conn:start()
    t.clearLog()
    send(conn, 1, devserver.account)
    t.eq(lines("^net: sent type 1, " .. (8 + #devserver.account) .. " bytes, plain: 01000000" ..
        hex(devserver.account) .. "$")[1] ~= nil, true,
        "the hello: type, 4 + 4 + name bytes, plain, the packet's bytes")
    local challenge = nextPacket(conn)
    t.ok(challenge and challenge:type() == 2, "the challenge")
    t.ok(#lines("^net: received type 2, 44 bytes, plain: 02000000%x+$") == 1, "its line")
    challenge:readInt()
    sendKey, readKey = devserver.sessionKeys(challenge:readString(32))
    conn:sendKey(sendKey)
    conn:readKey(readKey)
    challenge:release()

    send(conn, 0)
    local seqLine = lines("^net: sent type 0, 36 bytes, encrypted, seq (%d+): 00000000$")
    t.eq(#seqLine, 1, "the time request: 4 + 16-byte digest + 4-byte sequence + 4-byte type, padded to 32")
    local seq = tonumber(seqLine[1]:match("seq (%d+)"))
    local reply = nextPacket(conn)
    t.ok(reply and reply:type() == 4, "the time reply")
    reply:release()
    t.eq(#lines("^net: received type 4, 20 bytes, encrypted: 04000000%x+$"), 1,
        "received enciphered: 4 + 16 bytes on the wire, the plain type and stamp shown")

    local long = string.rep("abcdefgh", 20)
    send(conn, 20, long)
    local cut = lines("^net: sent type 20, %d+ bytes, encrypted, seq " .. (seq + 1) .. ": (%x+)%.%.%.$")
    t.eq(#cut, 1, "a long packet is cut; the next sequence number")
    t.eq(#cut[1]:match(": (%x+)%.%.%.$"), 128, "after 64 bytes")
    local echo = nextPacket(conn)
    t.ok(echo and echo:type() == 21, "the echo")
    echo:release()
    t.eq(#lines("^net: received type 21, %d+ bytes, encrypted: 15000000" .. hex(long:sub(1, 60)) .. "%.%.%.$"), 1,
        "the echo's line")
    -- No key shows in the trace, neither as text nor as hex.
    local log = table.concat(t.log(), "\n")
    for _, key in ipairs({ sendKey, readKey }) do
        for _, form in ipairs({ key, hex(key), key:sub(1, 16), hex(key):sub(1, 32) }) do
            t.ok(not log:find(form, 1, true), "not in the trace: " .. form)
        end
    end
    GameConnection:closeConnection()
    devserver.stop(pid)
end)

-- The network client as the scripts see it, against the dev server (a separate implementation
-- of the wire format): packets, the key handshake, enciphered echo, chat relay, the clock, and
-- the crypto globals.
local t = require "testkit"
local devserver = require "support.devserver"  -- the demo account and its session keys

-- Steps frames until a packet of the given type arrives (others are let go); fails the test
-- when none comes within 600 frames.
local function waitFor(conn, wanted)
    return t.waitUntil(function()
        local p = conn:getPacket()
        while p do
            if p:type() == wanted then return p end
            p:release()
            p = conn:getPacket()
        end
    end, 600, "a packet of type " .. wanted)
end

local function join(conn)
    t.eq(conn:connect(), 0, "connected")
    conn:start()
    local hello = ProtocolPacket:new()
    hello:type(1)
    hello:writeString(devserver.account)
    conn:sendPacket(hello)
    hello:release()
    local challenge = waitFor(conn, 2)
    t.ok(challenge ~= nil, "the challenge arrived")
    local id = challenge:readInt()
    local sendKey, readKey = devserver.sessionKeys(challenge:readString(32))
    t.eq(conn:sendKey(sendKey):len(), 32, "sendKey gives back its key")
    conn:readKey(readKey)
    challenge:release()
    return id
end

t.test("the dev server is up on a port of its own", function()
    local host, port, httpPort = t.devserver()
    t.eq(host, "127.0.0.1", "host")
    t.ok(port > 0 and httpPort > 0 and port ~= httpPort, "game and HTTP ports: " .. port .. ", " .. httpPort)
end)

t.test("packets: fields, pushed-back strings and reads past the end", function()
    local p = ProtocolPacket()
    p:writeInt(3000000000)
    local text, n = p:writeString("ab", 4)
    t.eq(text, "ab", "writeString gives back its text")
    t.eq(p:size(), 8, "size")
    t.eq(p:readInt(), 2147483647, "saturated")
    t.eq(p:readString(4), "ab", "padded string")
    t.eq(p:readInt(), 0, "past the end: zero")
    t.eq(p:size(), 0, "nothing consumed")
    local q = ProtocolPacket:new("a\0bc", 100)
    t.eq(q:size(), 4, "a length beyond the text copies only the text")
    q:release()
    local ok = pcall(function() return q:size() end)
    t.eq(ok, false, "a released packet reads as null")
end)

t.test("crypto globals", function()
    local digest, input = md5("abc")
    t.eq(digest, "900150983cd24fb0d6963f7d28e17f72", "md5")
    t.eq(input, "abc", "md5 gives back its input")
    t.eq(sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d", "sha1")
    t.eq(hmacSha1("Jefe", "what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79", "hmac")
    t.eq(base64_encode("abc"), "YWJj\n", "base64")
    t.eq(base64_decode("YWJj\n"), "abc", "base64 back")
    local plain, sealed, opened = ProtocolPacket(), ProtocolPacket(), ProtocolPacket()
    plain:writeString("secret")
    local key = "0123456789abcdef0123456789abcdef"
    t.eq(encryptBuffer(plain:buffer(), sealed:buffer(), key), key, "encryptBuffer gives back the key")
    t.eq(sealed:size(), 16, "one block")
    decryptBuffer(sealed:buffer(), opened:buffer(), key)
    t.eq(opened:readString(6), "secret", "round trip")
    appendPadding(plain:buffer())
    t.eq(stripPadding(plain:buffer()), 10, "padding")
end)

t.test("handshake, enciphered echo, chat relay and the clock", function()
    local host, port = t.devserver()
    local a = GameConnection:sharedGameConnection(host, port)
    t.eq(GameConnection:sharedGameConnection(), a, "shared")
    t.eq(a:getState(), GameConnection.CONNECTION_STATE_INIT, "init")
    local aliceId = join(a)
    t.eq(a:connect(function() end), GameConnection.CONNECTION_STATE_OPEN, "connect(handler) refuses while open")
    local b = GameConnection(host, port)
    join(b)

    local echo = ProtocolPacket()
    echo:type(20)
    echo:writeString("hello cipher")
    a:sendPacket(echo)
    b:sendPacket(echo)
    local reply = waitFor(a, 21)
    t.eq(reply:readString(12), "hello cipher", "deciphered")
    reply:release()
    local other = waitFor(b, 21)
    other:release()

    local chat = ProtocolPacket()
    chat:type(10)
    chat:writeString("hi b")
    a:sendPacket(chat)
    local relayed = waitFor(b, 11)
    t.eq(relayed:readInt(), aliceId, "sender")
    t.eq(relayed:readString(4), "hi b", "text")
    relayed:release()

    local request = ProtocolPacket()
    request:type(0)
    a:sendPacket(request)
    local time = waitFor(a, 4)
    time:release()
    t.ok(a:getServerTime() > 1600000000000, "a server clock in milliseconds")
    -- a reply in the request's own frame (the test clock stands still) must not read as 1970
    t.ok(math.abs(a:getServerTime() - os.time() * 1000) < 60000, "the server's clock, near now")
    t.eq(a:getState(), GameConnection.CONNECTION_STATE_OPEN, "still open")

    GameConnection:closeConnection()
    t.eq(GameConnection:sharedGameConnection(), nil, "closed")
end)

local function logged(part)
    for _, line in ipairs(t.log()) do
        if line:find(part, 1, true) then return true end
    end
    return false
end

t.test("writeString refuses a length above its bound", function()
    local p = ProtocolPacket()
    t.clearLog()
    t.eq(p:writeString("ab", 4e9), "ab", "the text is still given back")
    t.eq(p:size(), 0, "nothing written")
    t.ok(logged("writeString length"), "a log line says why")
    p:writeString("ab", 4)
    t.eq(p:size(), 4, "a small length still pads")
end)

t.test("a packet's buffer reads as null once the packet is gone", function()
    local key = "0123456789abcdef0123456789abcdef"
    local out = ProtocolPacket()
    local p = ProtocolPacket:new()
    p:writeString("sixteen bytes!!!")
    local b = p:buffer()
    p:release()
    local ok, err = pcall(encryptBuffer, b, out:buffer(), key)
    t.eq(ok, false, "released: refused")
    t.ok(tostring(err):find("live object", 1, true), "says why: " .. tostring(err))
    t.eq(out:size(), 0, "nothing sealed")

    local owned = ProtocolPacket()
    owned:writeString("sixteen bytes!!!")
    local handle = owned:buffer()
    owned = nil
    collectgarbage("collect")
    collectgarbage("collect")
    ok = pcall(stripPadding, handle)
    t.eq(ok, false, "collected: refused")
    t.eq(out:size(), 0, "still nothing")
end)

t.test("closeConnection frees connections made with new and new_local once", function()
    local made = GameConnection:new("127.0.0.1", 1)
    t.eq(GameConnection:sharedGameConnection(), made, "shared")
    GameConnection:closeConnection()
    t.eq(GameConnection:sharedGameConnection(), nil, "closed")
    t.eq(pcall(function() return made:getState() end), false, "freed: reads as null")

    local owned = GameConnection:new_local("127.0.0.1", 1)
    GameConnection:closeConnection()
    t.eq(pcall(function() return owned:getState() end), false, "freed: reads as null")
    owned = nil
    collectgarbage("collect")
    collectgarbage("collect")  -- the collector must not free it again
    t.eq(GameConnection:sharedGameConnection(), nil, "nothing shared")
end)

t.test("map configuration files as packets", function()
    t.eq(FileTools:sharedFileTools():getInstanceConfig("no_such_map"), nil, "missing map")
    t.eq(FileTools:sharedFileTools():getInstanceConfig("../main"), nil, "names stay inside Terrain/")
end)

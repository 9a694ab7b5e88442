-- The game's link to the game server: connects, logs in with the key hand-over, turns on
-- encryption, asks for the server's clock and keeps it ticking. A missing or vanished server
-- only makes the link "offline"; nothing here stops the game.
--
-- The key hand-over: the hello names the account; the server answers with the client id and
-- a nonce of this session; both sides derive the two session keys from the account's password
-- and the nonce with hmacSha1 (sessionKeys below), so no key crosses the wire. The first
-- enciphered frame (the time request) shows the server that the client knows the password; a
-- wrong one makes the server end the session.
--
--   local link = net.open(host, port, function(link) ... end)  -- called on every change
--   link:poll(dt)      -- once a frame: drains the connection's packets
--   link:connect()     -- (re)connect, e.g. from a button
--   link:close()
--   link:send(kind, text)  -- a frame (enciphered once online)
--   link.onPacket(link, packet) -- set by a scene: packets the link does not handle itself
--
-- States: "connecting", "handshake" (hello sent, waiting for the keys), "online" (keys set,
-- server time known), "offline".
local config = require "app.config"

local M = {}

-- Events go to the engine log.
local function log(fmt, ...)
    game_log(string.format(fmt, ...))
end

M.name = "app.net"

-- Message types of the game server.
M.TIME_REQUEST = 0
M.HELLO = 1
M.CHALLENGE = 2
M.REFUSED = 3
M.TIME_REPLY = 4
M.CHAT = 10
M.CHAT_RELAY = 11

local KEY_LENGTH = 32
local NONCE_LENGTH = 32
local MAX_PACKETS_PER_FRAME = 32

local Link = {}
Link.__index = Link

-- The link that holds the shared connection, if any.
M.current = nil

local function send(conn, kind, text)
    local packet = ProtocolPacket:new()
    packet:type(kind)
    if text then packet:writeString(text) end
    conn:sendPacket(packet)
    packet:release()
end

function Link:setState(state, why)
    if self.state == state then return end
    self.state = state
    self.why = why
    if why then
        log("%s: %s (%s)", M.name, state, why)
    else
        log("%s: %s", M.name, state)
    end
    if self.onChange then self.onChange(self) end
end

-- Opens a connection and sends the hello; the keys come back on a later frame.
-- The connection is the engine's shared one: making it deletes the one before, so the link
-- that held that one lets go of it first and never touches it again.
function Link:connect()
    if M.current and M.current ~= self then M.current:close() end
    self:close()
    M.current = self
    self.serverMs = nil
    self.waited = 0
    self:setState("connecting")
    local conn = GameConnection:sharedGameConnection(self.host, self.port)
    if not conn or conn:getState() == GameConnection.CONNECTION_STATE_ERROR then
        GameConnection:closeConnection()
        self:setState("offline", "no socket")
        return false
    end
    if conn:connect() ~= 0 then
        GameConnection:closeConnection()
        self:setState("offline", string.format("no game server at %s:%d", self.host, self.port))
        return false
    end
    conn:start()
    self.conn = conn
    send(conn, M.HELLO, self.account)
    self:setState("handshake")
    return true
end

-- Drops the connection (if any) without changing the state.
function Link:close()
    if self.conn then
        self.conn = nil
        GameConnection:closeConnection()
    end
    if M.current == self then M.current = nil end
end

function Link:drop(why)
    self:close()
    self:setState("offline", why)
end

function Link:requestTime()
    if not self.conn then return end
    self.sinceRequest = 0
    send(self.conn, M.TIME_REQUEST)
end

-- The two session keys of an account's password and a session's nonce: what the client
-- sends with, and what it reads with (the server derives the same pair).
function M.sessionKeys(password, nonce)
    local sendKey = hmacSha1(password, "brightmoor client to server " .. nonce):sub(1, KEY_LENGTH)
    local readKey = hmacSha1(password, "brightmoor server to client " .. nonce):sub(1, KEY_LENGTH)
    return sendKey, readKey
end

-- The server's challenge: from now on both directions are enciphered. The first enciphered
-- frame we send (the time request) is what tells the server to encipher its own.
function Link:takeChallenge(packet)
    if packet:size() < 4 + NONCE_LENGTH then
        self:drop("short challenge")
        return
    end
    self.clientId = packet:readInt()
    local nonce = packet:readString(NONCE_LENGTH)
    local sendKey, readKey = M.sessionKeys(self.password, nonce)
    self.conn:sendKey(sendKey)
    self.conn:readKey(readKey)
    log("%s: keys set, encryption on (client %d)", M.name, self.clientId)
    self:requestTime()
end

function Link:send(kind, text)
    if not self.conn then return false end
    send(self.conn, kind, text)
    return true
end

-- The time reply. The connection takes the time stamp out of the packet itself when it could
-- measure the round trip (its getServerTime() then holds the server clock); otherwise the
-- stamp is still in the packet.
function Link:takeTime(packet)
    local ms
    if packet:size() >= 8 then
        ms = packet:readLongLong()
    else
        ms = self.conn:getServerTime()
    end
    if not ms or ms <= 0 then return end
    local first = self.serverMs == nil
    self.serverMs = ms
    if first then
        log("%s: server time %s", M.name, M.clockText(ms))
    end
    self:setState("online")
    if not first and self.onChange then self.onChange(self) end
end

function Link:handle(packet)
    local kind = packet:type()
    if kind == M.CHALLENGE and self.state == "handshake" then
        self:takeChallenge(packet)
    elseif kind == M.REFUSED then
        self:drop("refused: " .. packet:readString(math.min(packet:size(), 200)))
    elseif kind == M.TIME_REPLY then
        self:takeTime(packet)
    elseif self.onPacket then
        self.onPacket(self, packet)
    end
end

-- Once a frame: takes what the connection received and keeps the clock running between
-- replies (dt is the frame's time in seconds).
function Link:poll(dt)
    local conn = self.conn
    if not conn then return end
    -- What arrived before the stream ended is read first (a refusal comes just before it).
    for _ = 1, MAX_PACKETS_PER_FRAME do
        local packet = conn:getPacket()
        if not packet then break end
        self:handle(packet)
        packet:release()
        if not self.conn then return end
    end
    local state = conn:getState()
    if state == GameConnection.CONNECTION_STATE_CLOSED or state == GameConnection.CONNECTION_STATE_ERROR then
        self:drop(self.state == "handshake" and "the server ended the session (wrong password?)"
            or "the server closed the connection")
        return
    end
    if self.state == "handshake" then
        self.waited = self.waited + dt
        if self.waited > config.handshakeTimeout then
            self:drop("no keys from the server")
        end
    elseif self.state == "online" then
        local second = math.floor(self.serverMs / 1000)
        self.serverMs = self.serverMs + dt * 1000
        if math.floor(self.serverMs / 1000) ~= second and self.onChange then
            self.onChange(self)   -- the shown clock moves on a second
        end
        self.sinceRequest = self.sinceRequest + dt
        if self.sinceRequest >= config.timeRequestInterval then
            self:requestTime()
        end
    end
end

-- "01:02:03 UTC" for a time in milliseconds since the epoch.
function M.clockText(ms)
    return os.date("!%H:%M:%S", math.floor(ms / 1000)) .. " UTC"
end

-- A link to host:port (the configured game server by default) for an account (the
-- configured one by default), connecting at once. onChange(link) is called whenever its
-- state changes, a new server time arrives or the server clock passes a second.
function M.open(host, port, onChange, account, password)
    local link = setmetatable({
        host = host or config.gameHost,
        port = port or config.gamePort,
        account = account or config.account,
        password = password or config.password,
        onChange = onChange,
        sinceRequest = 0,
        waited = 0,
    }, Link)
    link:connect()
    return link
end

return M

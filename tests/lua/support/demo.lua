-- Steps of the bundled game shared by the scenario files that play it: start it against a dev
-- server, log in and set out for the map scene, tap a node where it stands.
--
--   local demo = require "support.demo"
--   demo.useServer(port, httpPort)          -- the dev server the game talks to by default
--   local host, port, httpPort = demo.startServer()   -- t.devserver(), then useServer
--   local layer = demo.startGame()          -- the title layer; (gamePort, firstVisit)
--   local current = demo.enterMap()         -- map.current, once the map scene runs
--   demo.tapNode(node) ; demo.menuItem(layer, tag, i) ; demo.hasLine(pattern)
--   local other = demo.otherClient()        -- a second client, keys handed over
--   demo.say(other, text)                   -- a chat line from it
local t = require "testkit"

local config = require "app.config"
local title = require "app.title"
local login = require "app.login"
local map = require "app.map"
local net = require "app.net"

local M = {}

function M.useServer(port, httpPort)
    M.port, M.httpPort = port, httpPort
end

function M.startServer(options)
    local host, port, httpPort = t.devserver(options)
    M.useServer(port, httpPort)
    return host, port, httpPort
end

function M.waitUntil(fn, frames)
    return t.waitUntil(fn, frames or 600, "the game's state")
end

function M.hasLine(pattern)
    for _, line in ipairs(t.log()) do
        if line:find(pattern) then return true end
    end
    return false
end

function M.tapNode(node)
    local p = node:getParent():convertToWorldSpace(node:getPosition())
    t.tap(p.x, p.y)
    t.step(1)
end

function M.menuItem(layer, tag, i)
    return tolua.cast(layer:getChildByTag(tag):getChildren():objectAtIndex(i), "CCNode")
end

-- The tutorial step shows on a first visit only; the tests of other things come back.
function M.startGame(gamePort, firstVisit)
    CCUserDefault:sharedUserDefault():setBoolForKey(map.TUTORIAL_KEY, not firstVisit)
    config.gamePort = gamePort or M.port
    config.httpPort = M.httpPort
    dofile(CCFileUtils:sharedFileUtils():fullPathForFilename("main.lua"))
    t.step(2)
    return CCDirector:sharedDirector():getRunningScene():getChildByTag(title.LAYER_TAG)
end

-- Opens the login panel and taps Set out for server `choice`.
function M.setOut(layer, choice)
    if not title.login:isVisible() then M.tapNode(M.menuItem(layer, title.MENU_TAG, 0)) end
    t.ok(title.login:isVisible(), "the login panel is shown")
    login.choose(title.login, choice)
    M.tapNode(M.menuItem(title.login, login.SET_OUT_TAG, 0))
end

function M.enterMap(gamePort, firstVisit)
    local layer = M.startGame(gamePort, firstVisit)
    t.ok(M.waitUntil(function() return title.link.state == "online" end), "the title is online")
    M.setOut(layer, 1)
    t.ok(M.waitUntil(function() return map.current and
        CCDirector:sharedDirector():getRunningScene() == map.current.scene end), "in the map scene")
    return map.current
end

-- A second client: its own connection to the game port, the same key hand-over as the game's.
function M.otherClient(gamePort)
    local other = GameConnection:new_local("127.0.0.1", gamePort or M.port)
    t.eq(other:connect(), 0, "second client connected")
    other:start()
    local hello = ProtocolPacket:new(); hello:type(net.HELLO); hello:writeString(config.account)
    other:sendPacket(hello); hello:release()
    local challenge
    M.waitUntil(function() challenge = other:getPacket() return challenge ~= nil end)
    t.eq(challenge:type(), net.CHALLENGE, "challenge")
    challenge:readInt()
    local sendKey, readKey = net.sessionKeys(config.password, challenge:readString(32))
    challenge:release()
    other:sendKey(sendKey); other:readKey(readKey)
    return other
end

-- Says `text` on the other client's connection.
function M.say(other, text)
    local p = ProtocolPacket:new(); p:type(net.CHAT); p:writeString(text)
    other:sendPacket(p); p:release()
end

return M

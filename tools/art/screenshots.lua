-- Screenshots of the bundled game's scenes for the README (make screenshots): run with
--   brightmoor --headless --test tools/art/screenshots.lua --bundle game
-- against a dev server it starts itself; writes docs/screenshots/*.png (SCREENSHOT_DIR
-- overrides the folder).
local t = require "testkit"

local config = require "app.config"
local title = require "app.title"
local login = require "app.login"
local map = require "app.map"
local chat = require "app.chat"
local inventory = require "app.inventory"

local here = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$")
local out = os.getenv("SCREENSHOT_DIR") or (here .. "/../../docs/screenshots")
local devserver = dofile(here .. "/../../tests/lua/support/devserver.lua")

local function waitUntil(fn, frames)
    return t.waitUntil(fn, frames or 600, "the game's state")
end

local function tapNode(node)
    local p = node:getParent():convertToWorldSpace(node:getPosition())
    t.tap(p.x, p.y)
    t.step(1)
end

local function shoot(name)
    t.step(1)
    t.screenshot(out .. "/" .. name .. ".png")
    print("screenshot " .. out .. "/" .. name .. ".png")
end

t.test("the scenes of the demo", function()
    os.execute("mkdir -p '" .. out .. "'")
    local pid, port, httpPort = devserver.start { updates = true }
    config.gamePort = port
    config.httpPort = httpPort
    CCUserDefault:sharedUserDefault():setBoolForKey(map.TUTORIAL_KEY, false)
    dofile(CCFileUtils:sharedFileUtils():fullPathForFilename("main.lua"))
    -- The update scene shows when the data directory does not hold the update yet.
    local run = require("app.update").current
    if run.scene then
        waitUntil(function() return run.phase ~= "updating" end)
        if run.phase == "done" then shoot("update") end
        waitUntil(function() return run.finished end)
    end
    t.ok(waitUntil(function() return title.link.state == "online" end), "online")
    t.step(60)
    shoot("title")

    local layer = CCDirector:sharedDirector():getRunningScene():getChildByTag(title.LAYER_TAG)
    tapNode(tolua.cast(layer:getChildByTag(title.MENU_TAG):getChildren():objectAtIndex(0), "CCNode"))
    shoot("login")

    tapNode(tolua.cast(title.login:getChildByTag(login.SET_OUT_TAG):getChildren():objectAtIndex(0), "CCNode"))
    t.ok(waitUntil(function() return map.current ~= nil end), "in the map")
    local current = map.current
    t.step(30)
    shoot("tutorial")
    map.endTutorial(current.scene)
    chat.say(current.chat, chat.PHRASES[1])
    chat.say(current.chat, "The <color value='ffd476'>lantern road</color> is dark tonight.")
    local walker = current.hero
    t.tap(walker:getPositionX() + 200, walker:getPositionY() + 180)
    t.step(90)
    t.waitUntil(function() return CCGameTools:getInstance():isExist(config.httpBase() .. map.WANDERER_FIGURE) end,
        600, "the wanderer's figure")
    t.step(30)
    shoot("map")

    inventory.open(current.inventory)
    shoot("inventory")
    devserver.stop(pid)
end)

-- A small session that downloads, for the record and replay checks: a figure shown through the
-- remote sprite loader (the file lands in the download cache), then script requests with a
-- handler — a text file, a missing file and a download the client saves — each logged with
-- what the handler read. The dev server's HTTP side is DOWNLOADS_HTTP (a base URL);
-- DOWNLOADS_UPDATE names a version file the update manager checks at frame 5, and when it
-- offers an update, the update is downloaded into DOWNLOADS_STORE.
local base = os.getenv("DOWNLOADS_HTTP") or "http://127.0.0.1:1"
local updateUrl = os.getenv("DOWNLOADS_UPDATE")

local scene = CCScene:create()
local layer = CCLayerColor:create(ccc4(24, 30, 36, 255))
scene:addChild(layer)
CCDirector:sharedDirector():runWithScene(scene)

local tools = CCGameTools:getInstance()
tools:setRootUrl(base)
local figure = tools:createSpriteWithUrl(base .. "/figures/wanderer.png", "0", CCSize(96, 96))
figure:setPosition(ccp(480, 320))
layer:addChild(figure)

-- A byte sum, so that two runs can tell their bodies apart without printing them.
local function checksum(text)
    local sum = 0
    for i = 1, #text do sum = (sum * 31 + text:byte(i)) % 1000000007 end
    return sum
end

local function request(kind, path, type)
    local r = CCHttpRequest:new()
    r:setRequestType(type or CCHttpRequest.kHttpGet)
    r:setUrl(base .. path)
    r:setResponseCallbackHandle(function(response)
        local text = response:getResponseString()
        print(string.format("downloads: %s %s: code %d, %s, type '%s', %d bytes, sum %d", kind,
            path, response:getResponseCode(), response:isSucceed() and "succeeded" or "failed",
            response:getHeader("Content-Type"), #text, checksum(text)))
    end)
    CCHttpClient:getInstance():send(r)
    r:release()
end

local frame = 0
CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    if frame == 5 and updateUrl then
        local am = AssetsManager:sharedAssetsManager()
        am:setVersionFileUrl(updateUrl)
        am:setStoragePath(os.getenv("DOWNLOADS_STORE") or "/nonexistent")
        am:registerScriptHandler(function(code)
            print("downloads: update error " .. tostring(code))
        end, AssetsManager.onError)
        local offered = am:checkUpdate()
        print("downloads: update check " .. tostring(offered))
        if offered then am:update() end
    elseif frame == 10 then
        request("text", "/figures/hero_walk.plist")
    elseif frame == 12 then
        request("missing", "/figures/nobody.png")
    elseif frame == 20 then
        request("saved", "/icons/lantern.png", CCHttpRequest.kHttpDownload)
    end
end, 0, false)

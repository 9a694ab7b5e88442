-- The HTTP client as the scripts see it, against the dev server's HTTP side: constants, handlers
-- with the response, bodies as text and packets, headers, gzip, and requests kept alive while
-- queued.
local t = require "testkit"


local function writeFile(path, bytes)
    local f = assert(io.open(path, "wb"))
    f:write(bytes)
    f:close()
end

-- A gzip file of one stored deflate block, built by hand (CRC-32 in Lua with the bit library).
local storedzip = require "support.storedzip"
local crc32, le = storedzip.crc32, storedzip.le
local function gzipStored(s)
    return "\31\139\8\0\0\0\0\0\0\3" .. "\1" .. le(#s, 2) .. le(bit.band(bit.bnot(#s), 0xffff), 2) ..
        s .. le(crc32(s), 4) .. le(#s, 4)
end

local root = os.tmpname()
os.remove(root)
os.execute("mkdir -p '" .. root .. "/img'")
writeFile(root .. "/img/a.txt", "hello http")
writeFile(root .. "/packet.gz", gzipStored("packet\0body"))
local _, _, httpPort = t.devserver { httpRoot = root }
local base = "http://127.0.0.1:" .. tostring(httpPort)

-- Sends a GET (or the given type) and steps frames until its handler ran; returns what the
-- handler saw, read while the response was valid.
local function fetch(path, setup)
    local seen
    local request = CCHttpRequest:new()
    request:setRequestType(CCHttpRequest.kHttpGet)
    request:setUrl(base .. path)
    if setup then setup(request) end
    request:setResponseCallbackHandle(function(response)
        seen = {
            code = response:getResponseCode(),
            succeed = response:isSucceed(),
            text = response:getResponseString(),
            buff = response:getResponseDataBuff(),
            size = response:getResponseDataSize(),
            contentType = response:getHeader("Content-Type"),
            url = response:getHttpRequest():getUrl(),
            response = response,
        }
        local packet = response:getResponsePacket()
        if packet then
            seen.packetSize = packet:size()
            packet:release()
        end
    end)
    CCHttpClient:getInstance():send(request)
    request:release()
    t.waitUntil(function() return seen ~= nil end, 600)
    return seen
end

t.test("constants, a new request's type and the client's time-outs", function()
    t.eq(CCHttpRequest.kHttpGet, 0)
    t.eq(CCHttpRequest.kHttpPost, 1)
    t.eq(CCHttpRequest.kHttpPut, 2)
    t.eq(CCHttpRequest.kHttpDownload, 4)
    t.eq(CCHttpRequest.kHttpUnkown, 5)
    t.eq(CCHttpRequest.kHttpDelete, nil, "the delete type is not registered")
    local r = CCHttpRequest()
    t.eq(r:getRequestType(), CCHttpRequest.kHttpUnkown)
    t.eq(r:isUncompress(), false)
    t.eq(r:getProgressHandle(), 0)
    local client = CCHttpClient:getInstance()
    t.eq(client:getTimeoutForConnect(), 30)
    t.eq(client:getTimeoutForRead(), 60)
end)

t.test("a 200 body reaches the handler as text and as a packet", function()
    local seen = fetch("/img/a.txt")
    t.eq(seen.code, 200)
    t.eq(seen.succeed, true)
    t.eq(seen.text, "hello http")
    t.eq(seen.buff, "hello http")
    t.eq(seen.size, 10)
    t.eq(seen.packetSize, 10)
    t.eq(seen.contentType, "text/plain")
    t.eq(seen.url, base .. "/img/a.txt")
    local ok = pcall(function() return seen.response:getResponseCode() end)
    t.eq(ok, false, "the response is gone after the handler")
end)

t.test("failures: a 404 keeps its body, an unknown type gives -1", function()
    local missing = fetch("/none.txt")
    t.eq(missing.code, 404)
    t.eq(missing.succeed, false)
    t.eq(missing.text, "not found\n")
    local unknown = fetch("/img/a.txt", function(r) r:setRequestType(CCHttpRequest.kHttpUnkown) end)
    t.eq(unknown.code, -1)
    t.eq(unknown.size, 0)
    t.eq(unknown.packetSize, nil, "no packet for an empty body")
end)

t.test("POST with a header and a body no longer than its string", function()
    local header
    local seen = fetch("/_dev/echo", function(r)
        r:setRequestType(CCHttpRequest.kHttpPost)
        header = r:addRequestHeader("X-Player: tester")
        r:setRequestData("name=tester", 4096)
        t.eq(r:getRequestDataSize(), 11)
        t.eq(r:getRequestData(), "name=tester")
    end)
    t.eq(header, "X-Player: tester", "addRequestHeader gives back its string")
    t.eq(seen.text:sub(1, 5), "POST\n")
    t.ok(seen.text:find("X-Player: tester\n", 1, true), "header sent")
    t.eq(seen.text:sub(-12), "\nname=tester")
    local url = base .. "/_dev/echo"
    local line = url .. ", " .. #url .. ", 11"
    local logged = false
    for _, l in ipairs(t.log()) do
        if l:find(line, 1, true) then logged = true end
    end
    t.ok(logged, "the POST log line")
end)

t.test("gzip bodies are inflated when asked, files read into packets", function()
    local seen = fetch("/img/a.txt?gzip=1", function(r) r:setUncompress(true) end)
    t.eq(seen.text, "hello http")
    t.eq(seen.size, 10)
    local raw = fetch("/img/a.txt?gzip=1")
    t.ok(raw.size > 10, "without the flag the gzip bytes stay")
    local p = CCHttpClient:getInstance():getPacketFromFile(root .. "/packet.gz")
    t.ok(p ~= nil, "a packet")
    t.eq(p:size(), 11)
    t.eq(p:readString(6), "packet")
    p:release()
    t.eq(CCHttpClient:getInstance():getPacketFromFile(root .. "/img/a.txt"), nil, "not gzip")
    t.eq(CCHttpClient:getInstance():getPacketFromFile(root .. "/missing.gz"), nil, "missing")
end)

t.test("a collected new_local request stays alive while queued", function()
    local got
    do
        local r = CCHttpRequest:new_local()
        r:setRequestType(CCHttpRequest.kHttpGet)
        r:setUrl(base .. "/img/a.txt")
        r:setTag("local")
        r:setResponseCallbackHandle(function(response)
            got = response:getHttpRequest():getTag() .. ":" .. response:getResponseString()
        end)
        CCHttpClient:getInstance():send(r)
    end
    collectgarbage("collect")
    collectgarbage("collect")
    t.waitUntil(function() return got ~= nil end, 600)
    t.eq(got, "local:hello http")
end)

t.test("handlers: cleared with no argument, stored progress handler", function()
    local cleared = false
    local r = CCHttpRequest:new()
    r:setRequestType(CCHttpRequest.kHttpGet)
    r:setUrl(base .. "/img/a.txt")
    r:setResponseCallbackHandle(function() cleared = true end)
    r:setResponseCallbackHandle()
    r:setProgressHandle(function() end)
    t.ok(r:getProgressHandle() > 0, "stored")
    r:setProgressHandle()
    t.eq(r:getProgressHandle(), 0, "cleared")
    CCHttpClient:getInstance():send(r)
    r:release()
    local after = fetch("/img/a.txt")  -- dispatched after the first one
    t.eq(after.code, 200)
    t.eq(cleared, false, "the cleared handler never ran")
end)

os.execute("rm -rf '" .. root .. "'")

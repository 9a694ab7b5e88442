-- FileTools and CCResourceFileData as the scripts see them.
local t = require "testkit"

local readAll = require("support.files").read

t.test("the download cache lives in the caches directory", function()
    local ft = FileTools:sharedFileTools()
    local caches = os.getenv("XDG_CACHE_HOME")
    t.ok(caches and caches ~= "", "the test sets XDG_CACHE_HOME")
    t.eq(ft:getStorageDir(), caches, "storage directory")
    t.eq(ft:getDownloadDir(), caches .. "/.brightmoor_korea", "the launch named the data directory")
    t.ok(ft:getBuddle():match("/game$") ~= nil, "the bundle is the --bundle folder, got " .. ft:getBuddle())
    ft.projectName = "moor"
    t.eq(FileTools:sharedFileTools().projectName, "moor", "projectName is a variable")
end)

t.test("files written into the cache are found there", function()
    local ft = FileTools:sharedFileTools()
    local name = "host_filetools_" .. getTimestamp() .. ".bin"
    t.eq(ft:isFileExistInCache(name), false, "not there yet")
    local data = CCResourceFileData:new("/" .. name, "abc", 3)
    t.eq(data:writeFile(), true, "first write")
    t.eq(data:writeFile(), true, "second write appends")
    data:delete()
    t.eq(ft:isFileExistInCache(name), true, "there now")
    t.eq(readAll(ft:getDownloadDir() .. "/" .. name), "abcabc", "content")
end)

t.test("a length beyond the string copies only the string", function()
    local ft = FileTools:sharedFileTools()
    local name = "/clamped_" .. getTimestamp() .. ".bin"
    local data = CCResourceFileData("/" .. name:sub(2), "xy\0z", 1000000)
    t.eq(data:writeFile(), true, "written")
    t.eq(readAll(ft:getDownloadDir() .. name), "xy\0z", "four bytes, the NUL kept")
end)

t.test("names leading outside the cache are refused", function()
    local ft = FileTools:sharedFileTools()
    t.clearLog()
    t.eq(ft:isFileExistInCache("../.brightmoor_korea/x"), false, "parent reference")
    t.eq(ft:createDir(".brightmoor_korea/../../escape"), false, "createDir above the caches")
    local data = CCResourceFileData:new("/../escape.bin", "abc", 3)
    t.eq(data:writeFile(), false, "writeFile above the cache")
    data:delete()
    t.eq(readAll(ft:getStorageDir() .. "/escape.bin"), nil, "nothing written")
    t.eq(#t.log(), 3, "one log line per refusal")
end)

t.test("an empty block is not written", function()
    local data = CCResourceFileData:new("/empty.bin", "", 0)
    t.clearLog()
    t.eq(data:writeFile(), false, "no bytes")
    t.eq(t.log(), {"file /empty.bin has none buffer"}, "log line")
    data:delete()
end)

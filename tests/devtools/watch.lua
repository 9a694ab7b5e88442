-- Hot reload (run with --watch): a module written under the data directory is run again on
-- the next frame, the old table sees the new functions, the game's __HOT_RELOAD__ hook is
-- called, and a version that does not compile or raises leaves the old one running.
local t = require "testkit"

local dir = FileTools:sharedFileTools():getDownloadDir()
local path = dir .. "/hot_counter.lua"

local function write(text)
    local f = assert(io.open(path, "w"))
    f:write(text)
    f:close()
end

local function version(n, extra)
    return "local M = {}\nM.version = " .. n .. "\nfunction M.describe() return 'v" .. n ..
        "' end\n" .. (extra or "") .. "\nreturn M\n"
end

local function hasLine(pattern)
    for _, line in ipairs(t.log()) do
        if line:find(pattern) then return true end
    end
    return false
end

t.test("a written module runs again within two frames and the old table sees it", function()
    write(version(1, "M.state = M.state or {}"))
    package.loaded.hot_counter = nil
    local m = require "hot_counter"
    local state = m.state
    t.eq(m.describe(), "v1", "first version")
    local hooked = {}
    function __HOT_RELOAD__(name, module) hooked[#hooked + 1] = { name, module } end

    write(version(2))
    t.step(2)
    t.eq(m.version, 2, "the required table holds the new version")
    t.eq(m.describe(), "v2", "and its new functions")
    t.ok(m.state == state, "fields the new run does not set stay")
    t.eq(package.loaded.hot_counter, m, "package.loaded keeps the same table")
    t.eq(#hooked, 1, "the hook ran once")
    t.eq(hooked[1][1], "hot_counter", "with the module's name")
    t.eq(hooked[1][2], m, "and the module")
    t.ok(hasLine("hot reload: hot_counter reloaded"), "logged")
    __HOT_RELOAD__ = nil
end)

t.test("a version that does not compile or raises is reported and the old one keeps running", function()
    write(version(3))
    package.loaded.hot_counter = nil
    local m = require "hot_counter"
    t.eq(m.version, 3, "version 3 loaded")
    local cases = {
        { "does not compile", "local M = {\nreturn M\n", "hot_counter kept the old version: .*hot_counter" },
        { "raises", "error('broken on purpose')\n", "hot_counter kept the old version: .*broken on purpose" },
    }
    for _, case in ipairs(cases) do
        t.clearLog()
        write(case[2])
        t.step(2)
        t.ok(hasLine(case[3]), case[1] .. ": reported")
        t.eq(m.describe(), "v3", case[1] .. ": the old version still runs")
        t.eq(package.loaded.hot_counter, m, case[1] .. ": still loaded")
    end
    write(version(4))
    t.step(2)
    t.eq(m.describe(), "v4", "a mended file is taken again")
end)

t.test("a failing hook is reported; a file of no loaded module is only logged", function()
    write(version(5))
    package.loaded.hot_counter = nil
    local m = require "hot_counter"
    function __HOT_RELOAD__() error("hook broke") end
    t.clearLog()
    write(version(6))
    t.step(2)
    t.eq(m.version, 6, "reloaded even so")
    t.ok(hasLine("hot reload: __HOT_RELOAD__ for hot_counter failed: .*hook broke"), "hook failure logged")
    __HOT_RELOAD__ = nil

    local other = dir .. "/never_required.lua"
    local f = assert(io.open(other, "w")); f:write("return 1\n"); f:close()
    t.step(2)
    t.ok(hasLine("never_required.lua changed; no loaded module comes from it"), "logged only")
    t.eq(package.loaded.never_required, nil, "not loaded by the watcher")
    os.remove(other)
end)

-- The project's hook for Debian's tolua++5.1 (loaded with -L before a package is read).
-- It makes the generated wrappers follow the binding conventions of this project; the C++
-- side of each rule is in cocos2dx_support/LuaBinding.h, which every master package
-- includes first.
--
-- Rules:
--  * LUA_FUNCTION parameters: nil is rejected first (tolua++'s value check, "'value'
--    expected"), then the value must be a function ("'[not function]' expected"); the
--    function is stored in the registry and the wrapper receives its integer id.
--  * Every user-type push goes through toluafix_pushusertype, a C++ template that pushes
--    CCObject-derived objects through the engine object map and everything else as plain
--    typed userdata.
--  * delete and collectors (Mtolua_delete) are redefined in LuaBinding.h.
--
-- Note for editors of this file: tolua++ loads it through a dofile that rewrites every
-- "three dots followed by a closing parenthesis" into a vararg table; avoid writing that
-- sequence except in a function header.

_is_functions['LUA_FUNCTION'] = 'toluafix_isfunction'
_to_functions['LUA_FUNCTION'] = 'toluafix_ref_function'

local stock_get_push_function = get_push_function
function get_push_function(t)
    local f = stock_get_push_function(t)
    if f == 'tolua_pushusertype' then
        return 'toluafix_pushusertype'
    end
    return f
end

-- The generated text is collected while tolua++ writes the binding and rewritten at the end,
-- where a few stock forms need a different shape than the generator can give them.
local stock_write = write
local collected = nil

function write(...)
    local args = {...}
    if collected and rawtype(args[1]) ~= 'userdata' and _OUTPUT ~= _STDERR then
        for i = 1, table.getn(args) do
            collected[table.getn(collected) + 1] = tostring(args[i])
        end
        return true
    end
    return stock_write(unpack(args))
end

local rewrites = {
    -- keep the static type of the pushed pointer, so the template can see CCObject bases
    { 'toluafix_pushusertype%(tolua_S,%(void%*%)', 'toluafix_pushusertype(tolua_S,' },
    -- a handler parameter is the id returned by toluafix_ref_function, not a pointer to it
    { '%*%(%(%s*LUA_FUNCTION%s*%*%s*%)%s*toluafix_ref_function%(', '(toluafix_ref_function(' },
    { '%*%(%(%s*const%s+LUA_FUNCTION%s*%*%s*%)%s*toluafix_ref_function%(', '(toluafix_ref_function(' },
}

function pre_output_hook(package)
    collected = {}
end

function post_output_hook(package)
    local text = table.concat(collected)
    collected = nil
    for _, r in ipairs(rewrites) do
        text = string.gsub(text, r[1], r[2])
    end
    -- a handler parameter must never reach native code as a pointer cast
    if string.find(text, 'LUA_FUNCTION%s*%*%s*%)%s*toluafix_ref_function') then
        error('#LUA_FUNCTION used in a form the hook does not rewrite (by pointer or reference?)')
    end
    stock_write(text)
end

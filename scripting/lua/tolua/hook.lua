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
--  * Counted strings: a `const char*` parameter followed by a `size_t` parameter is one
--    script string, its bytes and its length (zero bytes included). The pair takes one
--    argument; the length is 0 for nil. So a native operation takes the real length of a
--    script string without knowing about Lua.
--  * A package line "$usertype NAME" declares a type that scripts meet only in signatures
--    (tolua_usertype for NAME and "const NAME"), without a class module of its own.
--
-- Note for editors of this file: tolua++ loads it through a dofile that rewrites every
-- "three dots followed by a closing parenthesis" into a vararg table; avoid writing that
-- sequence except in a function header.

_is_functions['LUA_FUNCTION'] = 'toluafix_isfunction'
_to_functions['LUA_FUNCTION'] = 'toluafix_ref_function'

-- The length of a counted string is declared like tolua++'s own lua_State parameters: it takes
-- no argument of its own, and is filled from the string just before it.
local counted_length_type = 'toluafix_counted_length'
_basic[counted_length_type] = 'state'

local function is_text_pointer(declaration)
    return string.gsub(declaration.type, '^const%s+', '') == 'char*'
end

local function mark_counted_strings(args)
    local i = 1
    while args[i] and args[i + 1] do
        local length = args[i + 1]
        if is_text_pointer(args[i]) and length.type == 'size_t' and length.ptr == '' and
                length.dim == '' and length.def == '' then
            length.type = counted_length_type
            length.counted = true
        end
        i = i + 1
    end
end

local stock_supcode = classFunction.supcode
function classFunction:supcode(local_constructor)
    if self.args then
        mark_counted_strings(self.args)
    end
    return stock_supcode(self, local_constructor)
end

local stock_builddeclaration = classDeclaration.builddeclaration
function classDeclaration:builddeclaration(narg, cplusplus)
    if self.counted then
        -- narg is the argument after the string: a length takes none of its own
        local at = narg - 1
        return 'size_t ' .. self.name .. ' = lua_type(tolua_S,' .. at ..
               ') == LUA_TSTRING ? lua_objlen(tolua_S,' .. at .. ') : 0;'
    end
    return stock_builddeclaration(self, narg, cplusplus)
end

-- An object parameter taken by reference or by value must be a live object: the userdata of a
-- destroyed one reads as null, and the wrapper would bind a reference to it.
local stock_outchecktype = classDeclaration.outchecktype
function classDeclaration:outchecktype(narg)
    local check = stock_outchecktype(self, narg)
    if self.dim == '' and not isbasic(self.type) and (self.ptr == '&' or self.ptr == '') then
        check = '(' .. check .. ' || (lua_type(tolua_S,' .. narg .. ') == LUA_TUSERDATA && ' ..
                '!*(void**)lua_touserdata(tolua_S,' .. narg .. ') && ' ..
                '(tolua_err.index = ' .. narg .. ', tolua_err.array = 0, ' ..
                'tolua_err.type = "[live object]", 1)))'
    end
    return check
end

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

function preprocess_hook(package)
    package.code = string.gsub('\n' .. package.code, '\n[ \t]*%$usertype[ \t]+([%w_]+)[^\n]*',
        function(name)
            _usertype[name] = name
            return '\n'
        end)
end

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

// CCDrawNode:drawPolygon(points, count, fillColor, borderWidth, borderColor) with the corners in
// a Lua table, each a CCPoint (ccp(x, y)) or a table {x = ..., y = ...}; the first count
// corners are drawn (fewer than three draw nothing, as with a point array). The declared
// point-array form takes every other call.
#include <cmath>
#include <vector>

#include "CCDrawNode.h"
#include "LuaBinding.h"
#include "LuaExtraForms.h"

namespace cocos2d {

namespace {

const char* const kFunction = "drawPolygon";

// Reads the corner at the top of the stack into *out; false when it is no point.
bool cornerAtTop(lua_State* L, CCPoint* out) {
    tolua_Error err;
    if (tolua_isusertype(L, -1, "CCPoint", 0, &err)) {
        const CCPoint* p = static_cast<const CCPoint*>(tolua_tousertype(L, -1, nullptr));
        if (p)
            *out = *p;
        return p != nullptr;
    }
    if (!lua_istable(L, -1))
        return false;
    lua_pushstring(L, "x");
    lua_rawget(L, -2);
    lua_pushstring(L, "y");
    lua_rawget(L, -3);
    bool numbers = lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER;
    if (numbers)
        *out = CCPoint(static_cast<float>(lua_tonumber(L, -2)),
                       static_cast<float>(lua_tonumber(L, -1)));
    lua_pop(L, 2);
    return numbers;
}

const ccColor4F* colourAt(lua_State* L, int i) {
    tolua_Error err;
    if (!tolua_isusertype(L, i, "ccColor4F", 0, &err))
        return nullptr;
    return static_cast<const ccColor4F*>(tolua_tousertype(L, i, nullptr));
}

int drawPolygonFromTable(lua_State* L) {
    tolua_Error err;
    if (!lua_istable(L, 2) || !tolua_isusertype(L, 1, "CCDrawNode", 0, &err) ||
        !tolua_tousertype(L, 1, nullptr))
        return luaCallDeclaredForm(L);
    CCDrawNode* self = static_cast<CCDrawNode*>(tolua_tousertype(L, 1, nullptr));
    if (lua_gettop(L) != 6)
        return luaArgumentError(L, kFunction, lua_gettop(L) < 6 ? lua_gettop(L) + 1 : 7,
                                "is wrong: points, count, fill colour, border width and border "
                                "colour expected.");
    if (lua_type(L, 3) != LUA_TNUMBER)
        return luaArgumentError(L, kFunction, 3, "is no number; the count of corners expected.");
    lua_Number wanted = lua_tonumber(L, 3);
    size_t held = lua_objlen(L, 2);
    if (!(wanted >= 0) || wanted > static_cast<lua_Number>(held) || wanted != std::floor(wanted)) {
        lua_pushfstring(L, "is %f but the table holds %d corners.", wanted, static_cast<int>(held));
        return luaArgumentError(L, kFunction, 3, lua_tostring(L, -1));
    }
    const ccColor4F* fill = colourAt(L, 4);
    if (!fill)
        return luaArgumentError(L, kFunction, 4, "is no 'ccColor4F'; the fill colour expected.");
    if (lua_type(L, 5) != LUA_TNUMBER)
        return luaArgumentError(L, kFunction, 5, "is no number; the border width expected.");
    const ccColor4F* border = colourAt(L, 6);
    if (!border)
        return luaArgumentError(L, kFunction, 6, "is no 'ccColor4F'; the border colour expected.");
    unsigned int count = static_cast<unsigned int>(wanted);
    CCPoint corner;
    for (unsigned int i = 1; i <= count; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i));
        bool ok = cornerAtTop(L, &corner);
        lua_pop(L, 1);
        if (!ok) {
            lua_pushfstring(L, "has no point at %d; ccp(x, y) or {x = ..., y = ...} expected.",
                            static_cast<int>(i));
            return luaArgumentError(L, kFunction, 2, lua_tostring(L, -1));
        }
    }
    // Every corner was checked above: nothing below raises a script error.
    std::vector<CCPoint> corners(count);
    for (unsigned int i = 1; i <= count; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i));
        cornerAtTop(L, &corners[i - 1]);
        lua_pop(L, 1);
    }
    self->drawPolygon(corners.data(), count, *fill, static_cast<float>(lua_tonumber(L, 5)),
                      *border);
    return 0;
}

}  // namespace

void register_draw_node_forms(lua_State* L) {
    luaPrependForm(L, "CCDrawNode", kFunction, drawPolygonFromTable);
}

}  // namespace cocos2d

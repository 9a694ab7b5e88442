// The module searcher of require: package.path entries first, then the engine's search paths,
// through CCFileUtils, so modules are found in the bundle and may be encrypted.
#include "CCLuaModuleLoader.h"

#include <cstdlib>
#include <string>

#include "CCFileUtils.h"
#include "CCLuaStack.h"

USING_NS_CC;

// Module names: "a.b", "a.b.lua" and "a/b" all name a/b; anything from the last ".luac" on
// is cut ("x.luacfg.y" names x).
static std::string normaliseModuleName(std::string name) {
    size_t luac = name.rfind(".luac");
    if (luac != std::string::npos) {
        name.erase(luac);
    } else if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".lua") == 0) {
        name.erase(name.size() - 4);
    }
    for (char& c : name) {
        if (c == '.')
            c = '/';
    }
    return name;
}

static unsigned char* readIfExists(CCFileUtils* fu, const std::string& path, unsigned long* size) {
    if (!fu->isFileExist(path))
        return nullptr;
    return fu->getFileData(path.c_str(), "rb", size);
}

extern "C" int scriptModuleLoader(lua_State* L) {
    std::string name = normaliseModuleName(luaL_checkstring(L, 1));
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();

    // Read without raising: an error here would jump over the strings of this function.
    std::string searchPath;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "path");
        if (lua_isstring(L, -1))
            searchPath = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    unsigned char* chunk = nullptr;
    unsigned long chunkSize = 0;
    std::string chunkName;

    size_t begin = 0;
    while (!chunk && begin <= searchPath.size()) {
        size_t end = searchPath.find(';', begin);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string entry = searchPath.substr(begin, end - begin);
        begin = end + 1;
        // An empty entry is the prefix "": the name relative to the bundle.
        if (entry.compare(0, 2, "./") == 0)
            entry.erase(0, 2);
        size_t mark = entry.find("?.lua");
        std::string prefix = mark == std::string::npos ? entry : entry.substr(0, mark);
        for (const char* ext : {".luac", ".lua"}) {
            std::string candidate = prefix + name + ext;
            chunk = readIfExists(fu, candidate, &chunkSize);
            if (chunk) {
                chunkName = candidate;
                break;
            }
        }
    }

    // Then the engine's search paths: the ".luac" form in every path before the ".lua" form.
    for (const char* ext : {".luac", ".lua"}) {
        if (chunk)
            break;
        std::string candidate = name + ext;
        chunk = fu->getFileData(candidate.c_str(), "rb", &chunkSize);
        if (chunk)
            chunkName = candidate;
    }

    if (!chunk)
        return 0;
    CCLuaStack* stack = CCLuaStack::stackForState(L);
    int size = chunkSize > 0x7FFFFFFFul ? 0x7FFFFFFF : static_cast<int>(chunkSize);
    if (stack) {
        stack->luaLoadBuffer(L, reinterpret_cast<const char*>(chunk), size, chunkName.c_str());
    } else {
        luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk), size, chunkName.c_str());
    }
    std::free(chunk);
    return 1;
}

#include "CtoLuaManager.h"

#include <cstdlib>

#include "CCCommon.h"

namespace Quill {

// The game ships its scripts encrypted: the file goes through the stack's chunk loader, which
// decrypts a signed chunk and compiles a plain one as it is. A file that cannot be read or
// compiled, or fails while it runs, is logged and leaves the state as it was.
void CtoLuaManager::runFile(cocos2d::CCLuaStack* stack, const std::string& fullPath) {
    unsigned long size = 0;
    unsigned char* data =
        m_pFileUtils ? m_pFileUtils->getFileData(fullPath.c_str(), "rb", &size) : nullptr;
    if (!data) {
        cocos2d::CCLog("[LUA ERROR] cannot read %s", fullPath.c_str());
        return;
    }
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    int status = stack->luaLoadBuffer(L, (const char*)data, (int)size, fullPath.c_str());
    free(data);
    if (status == 0)
        status = lua_pcall(L, 0, 0, 0);
    if (status != 0) {
        const char* message = lua_tostring(L, -1);
        cocos2d::CCLog("[LUA ERROR] %s", message ? message : fullPath.c_str());
    }
    lua_settop(L, top);
}

CtoLuaManager* CtoLuaManager::sharedManager() {
    static CtoLuaManager* s_manager = new CtoLuaManager();
    return s_manager;
}

CtoLuaManager::CtoLuaManager()
    : m_pFileUtils(cocos2d::CCFileUtils::sharedFileUtils()),
      m_pLuaEngine(cocos2d::CCLuaEngine::defaultEngine()) {}

std::string CtoLuaManager::getFullPath(const char* fileName) {
    if (!fileName || !m_pFileUtils)
        return "";
    return m_pFileUtils->fullPathForFilename(fileName);
}

void CtoLuaManager::executeFunctionInFile(const char* fileName, const char* functionName,
                                          void* object) {
    if (!m_pLuaEngine || !functionName)
        return;
    cocos2d::CCLuaStack* stack = m_pLuaEngine->getLuaStack();
    runFile(stack, getFullPath(fileName));

    if (!stack->pushGlobalFunction(functionName))
        return;
    lua_pushlightuserdata(stack->getLuaState(), object);
    stack->executeFunction(1);
}

}  // namespace Quill

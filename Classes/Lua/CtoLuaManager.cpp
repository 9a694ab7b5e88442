#include "CtoLuaManager.h"

namespace Quill {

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
    std::string fullPath = getFullPath(fileName);
    m_pLuaEngine->executeScriptFile(fullPath.c_str());

    cocos2d::CCLuaStack* stack = m_pLuaEngine->getLuaStack();
    if (!stack->pushGlobalFunction(functionName))
        return;
    lua_pushlightuserdata(stack->getLuaState(), object);
    stack->executeFunction(1);
}

}  // namespace Quill

// Runs a script file and calls a global function it defines, with a native object as a light
// userdata (the wandering sprites use it for their behaviour scripts).
#ifndef __CTOLUA_MANAGER_H__
#define __CTOLUA_MANAGER_H__

#include <string>

#include "CCFileUtils.h"
#include "CCLuaEngine.h"

namespace Quill {

class CtoLuaManager {
public:
    // The process-wide manager, created on first use with the shared CCFileUtils and the
    // default CCLuaEngine (neither retained), never destroyed.
    static CtoLuaManager* sharedManager();

    virtual cocos2d::CCFileUtils* getFileUtils() { return m_pFileUtils; }
    virtual void setFileUtils(cocos2d::CCFileUtils* fileUtils) { m_pFileUtils = fileUtils; }
    virtual cocos2d::CCLuaEngine* getLuaEngine() { return m_pLuaEngine; }
    virtual void setLuaEngine(cocos2d::CCLuaEngine* engine) { m_pLuaEngine = engine; }

    // The file's full path through the engine's search paths.
    std::string getFullPath(const char* fileName);

    // Runs the file (loaded anew on every call, through the same decrypting loader as the
    // modules: an encrypted file is decrypted, a plain one runs as it is), then calls the
    // global functionName, when it is a function, with object as a light userdata, in
    // protected mode (errors go to "__G__TRACKBACK__" when defined and are dropped).
    void executeFunctionInFile(const char* fileName, const char* functionName, void* object);

protected:
    CtoLuaManager();
    void runFile(cocos2d::CCLuaStack* stack, const std::string& fullPath);
    virtual ~CtoLuaManager() {}

    cocos2d::CCFileUtils* m_pFileUtils;
    cocos2d::CCLuaEngine* m_pLuaEngine;
};

}  // namespace Quill

#endif

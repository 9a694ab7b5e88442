// The process-wide cache of shader programs by name, holding the engine's standard programs.
#ifndef __CC_SHADER_CACHE_H__
#define __CC_SHADER_CACHE_H__

#include <map>
#include <string>
#include <vector>

#include "CCGLProgram.h"

NS_CC_BEGIN

class CCShaderCache : public CCObject {
public:
    CCShaderCache();
    virtual ~CCShaderCache();

    // The cache, created (and its default programs built) on first use; needs a current context.
    static CCShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();

    // Builds every standard program and stores it under its key.
    void loadDefaultShaders();
    // Rebuilds the standard programs in place (after the GL context was lost).
    void reloadDefaultShaders();

    // The program stored under key, or null.
    CCGLProgram* programForKey(const char* key);
    // Stores program (retained) under key, replacing a previous one.
    void addProgram(CCGLProgram* program, const char* key);

    // The standard program keys, in the order they are loaded.
    static const std::vector<std::string>& defaultShaderKeys();

private:
    bool init();
    void loadDefaultShader(CCGLProgram* program, int type);

    std::map<std::string, CCGLProgram*> m_programs;
};

NS_CC_END

#endif

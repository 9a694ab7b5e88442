// The process-wide cache of shader programs by name, holding the engine's standard programs,
// each compiled at its first use.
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

    // The cache, created on first use; its programs need a current context.
    static CCShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();

    // Builds every standard program and stores it under its key.
    void loadDefaultShaders();
    // Rebuilds the standard programs built so far in place (after the GL context was lost).
    void reloadDefaultShaders();

    // The program stored under key (a standard one is built at its first request), or null.
    CCGLProgram* programForKey(const char* key);
    // Stores program (retained) under key, replacing a previous one.
    void addProgram(CCGLProgram* program, const char* key);

    // The standard program keys, in the order they are loaded.
    static const std::vector<std::string>& defaultShaderKeys();

private:
    bool init();
    void loadDefaultShader(CCGLProgram* program, int type);
    static int defaultShaderType(const char* key);  // -1 for a key of no standard program

    std::map<std::string, CCGLProgram*> m_programs;
};

NS_CC_END

#endif

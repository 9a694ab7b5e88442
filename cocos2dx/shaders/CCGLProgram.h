// A linked GL shader program with the engine's built-in uniforms (projection, model-view and
// their product taken from the kmGL matrix stacks, time, random) and a cache of uniform values
// so that repeated sets of the same value do not reach the driver.
#ifndef __CC_GL_PROGRAM_H__
#define __CC_GL_PROGRAM_H__

#include <string>
#include <unordered_map>
#include <vector>

#include "CCGL.h"
#include "CCObject.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

enum {
    kCCVertexAttrib_Position,
    kCCVertexAttrib_Color,
    kCCVertexAttrib_TexCoords,
    kCCVertexAttrib_MAX,
};

enum {
    kCCUniformPMatrix,
    kCCUniformMVMatrix,
    kCCUniformMVPMatrix,
    kCCUniformTime,
    kCCUniformSinTime,
    kCCUniformCosTime,
    kCCUniformRandom01,
    kCCUniformSampler,
    kCCUniform_MAX,
};

#define kCCShader_PositionTextureColor "ShaderPositionTextureColor"
#define kCCShader_PositionTextureColorAlphaTest "ShaderPositionTextureColorAlphaTest"
#define kCCShader_PositionColor "ShaderPositionColor"
#define kCCShader_PositionTexture "ShaderPositionTexture"
#define kCCShader_PositionTexture_uColor "ShaderPositionTexture_uColor"
#define kCCShader_PositionTextureA8Color "ShaderPositionTextureA8Color"
#define kCCShader_Position_uColor "ShaderPosition_uColor"
#define kCCShader_PositionLengthTexureColor "ShaderPositionLengthTextureColor"
#define kCCShader_PositionTextureGray "ShaderPositionTextureGray"
#define kCCShader_ControlSwitch "Shader_ControlSwitch"

#define kCCUniformPMatrix_s "CC_PMatrix"
#define kCCUniformMVMatrix_s "CC_MVMatrix"
#define kCCUniformMVPMatrix_s "CC_MVPMatrix"
#define kCCUniformTime_s "CC_Time"
#define kCCUniformSinTime_s "CC_SinTime"
#define kCCUniformCosTime_s "CC_CosTime"
#define kCCUniformRandom01_s "CC_Random01"
#define kCCUniformSampler_s "CC_Texture0"
#define kCCUniformAlphaTestValue "CC_alpha_value"

#define kCCAttributeNameColor "a_color"
#define kCCAttributeNamePosition "a_position"
#define kCCAttributeNameTexCoord "a_texCoord"

class CCGLProgram : public CCObject {
public:
    CCGLProgram();
    virtual ~CCGLProgram();

    // Compiles both shaders from source text. False (with the compiler log in the engine log)
    // when either does not compile.
    bool initWithVertexShaderByteArray(const GLchar* vShaderByteArray,
                                       const GLchar* fShaderByteArray);
    // Same, reading the sources through the engine's file utilities.
    bool initWithVertexShaderFilename(const char* vShaderFilename, const char* fShaderFilename);

    void addAttribute(const char* attributeName, GLuint index);
    bool link();
    void use();
    // Looks up the built-in uniforms and points the sampler at texture unit 0.
    void updateUniforms();

    GLint getUniformLocationForName(const char* name);
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith2i(GLint location, GLint i1, GLint i2);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats,
                                   unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats,
                                   unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats,
                                   unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);

    // Sets the projection, model-view and model-view-projection matrices from the kmGL stacks
    // (and time and random values when the shaders use them).
    void setUniformsForBuiltins();

    const char* vertexShaderLog();
    const char* fragmentShaderLog();
    const char* programLog();

    // Drops the GL program so that it can be rebuilt after a context loss.
    void reset();

    inline GLuint getProgram() const { return m_uProgram; }
    GLint getUniformLocation(int builtin) const {
        return builtin >= 0 && builtin < kCCUniform_MAX ? m_uUniforms[builtin] : -1;
    }

private:
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source);
    // True when the value differs from what the location last received (and remembers it).
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);
    std::string logForOpenGLObject(GLuint object, bool isShader);

    GLuint m_uProgram;
    GLuint m_uVertShader;
    GLuint m_uFragShader;
    GLint m_uUniforms[kCCUniform_MAX];
    bool m_usesTime;
    bool m_usesRandom;
    std::unordered_map<GLint, std::vector<unsigned char>> m_uniformCache;
    std::string m_logBuffer;
};

NS_CC_END

// The start of every node's draw: its program, with the built-in uniforms of this moment.
#ifndef CC_NODE_DRAW_SETUP
#define CC_NODE_DRAW_SETUP()                              \
    do {                                                  \
        cocos2d::ccGLEnable(m_eGLServerState);            \
        if (getShaderProgram()) {                         \
            getShaderProgram()->use();                    \
            getShaderProgram()->setUniformsForBuiltins(); \
        }                                                 \
    } while (0)
#endif

#endif

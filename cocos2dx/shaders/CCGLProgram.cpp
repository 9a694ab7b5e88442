/*
 * Turns a pair of shader sources into a linked GL program and feeds it uniform values. The calls
 * build on each other: an init method compiles and attaches the shaders, addAttribute binds
 * attribute slots, link produces the program, and updateUniforms looks up the built-in locations.
 * After that, each draw makes the program current with use() and sends values through the setters.
 * Every setter first passes through one per-location cache of bytes, which decides whether the GL
 * call is made at all.
 */
#include "CCGLProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CCClock.h"
#include "CCCommon.h"
#include "CCFileUtils.h"
#include "ccGLStateCache.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/kazmath.h"

NS_CC_BEGIN

namespace {

// Declarations every engine shader may use without declaring them itself.
const char* kBuiltinUniforms =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "//CC INCLUDES END\n\n";

// GLSL ES wants #extension lines before any other token, so they are moved in front of the
// built-in declarations; the rest of the source keeps its order.
void splitExtensions(const char* source, std::string& extensions, std::string& body) {
    // Walks the source one line at a time, keeping each newline with its line. Leading blanks are
    // skipped only for the test, so an indented #extension line is recognised and still copied
    // whole. For "#extension A : enable\nvoid main() {}" the first line goes to extensions and the
    // second to body.
    const char* p = source;
    while (*p) {
        const char* end = strchr(p, '\n');
        size_t len = end ? static_cast<size_t>(end - p + 1) : strlen(p);
        const char* q = p;
        while (q < p + len && (*q == ' ' || *q == '\t'))
            ++q;
        if (strncmp(q, "#extension", 10) == 0)
            extensions.append(p, len);
        else
            body.append(p, len);
        p += len;
    }
    // An #extension line that ends the source without a newline would otherwise run into the
    // precision statement placed after it.
    if (!extensions.empty() && extensions.back() != '\n')
        extensions.push_back('\n');
}

}  // namespace

CCGLProgram::CCGLProgram()
    : m_uProgram(0), m_uVertShader(0), m_uFragShader(0), m_usesTime(false), m_usesRandom(false) {
    // GL reports -1 for a uniform that does not exist, and updateUniformLocation ignores negative
    // locations, so setting a built-in before updateUniforms does nothing.
    for (GLint& u : m_uUniforms)
        u = -1;
}

CCGLProgram::~CCGLProgram() {
    // The shader ids are nonzero here only if link() has not run to clear them, for example after
    // a failed compile.
    if (m_uVertShader)
        glDeleteShader(m_uVertShader);
    if (m_uFragShader)
        glDeleteShader(m_uFragShader);
    if (m_uProgram)
        ccGLDeleteProgram(m_uProgram);
}

bool CCGLProgram::initWithVertexShaderByteArray(const GLchar* vShaderByteArray,
                                                const GLchar* fShaderByteArray) {
    if (!vShaderByteArray || !fShaderByteArray)
        return false;
    // Releases whatever an earlier init left, so the same object can be built again while pointers
    // to it stay valid.
    reset();
    m_uProgram = glCreateProgram();
    if (!compileShader(&m_uVertShader, GL_VERTEX_SHADER, vShaderByteArray)) {
        CCLog("cocos2d: ERROR: Failed to compile vertex shader");
        return false;
    }
    // The program and the vertex shader stay in the members when this fails; the next reset() or
    // the destructor deletes them.
    if (!compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fShaderByteArray)) {
        CCLog("cocos2d: ERROR: Failed to compile fragment shader");
        return false;
    }
    glAttachShader(m_uProgram, m_uVertShader);
    glAttachShader(m_uProgram, m_uFragShader);
    // A plain text search of the caller's sources, made before the built-in declarations are
    // added, since those contain all these names and would always match. A name that appears only
    // in a shader comment also sets the flag; the cost is some unneeded uniform work per draw.
    m_usesTime = strstr(vShaderByteArray, "CC_Time") || strstr(fShaderByteArray, "CC_Time") ||
                 strstr(vShaderByteArray, "CC_SinTime") || strstr(fShaderByteArray, "CC_SinTime") ||
                 strstr(vShaderByteArray, "CC_CosTime") || strstr(fShaderByteArray, "CC_CosTime");
    m_usesRandom =
        strstr(vShaderByteArray, "CC_Random01") || strstr(fShaderByteArray, "CC_Random01");
    return true;
}

bool CCGLProgram::initWithVertexShaderFilename(const char* vShaderFilename,
                                               const char* fShaderFilename) {
    auto readAll = [](const char* name, std::string& out) {
        if (!name)
            return false;
        unsigned long size = 0;
        unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(name, "rb", &size);
        if (!data)
            return false;
        // The copy gives the text the terminating zero that the string functions rely on. The
        // buffer belongs to this lambda once it is returned, so it is freed right after.
        out.assign(reinterpret_cast<const char*>(data), size);
        free(data);
        return true;
    };
    std::string v, fr;
    if (!readAll(vShaderFilename, v) || !readAll(fShaderFilename, fr)) {
        CCLog("cocos2d: ERROR: cannot read shader files %s, %s",
              vShaderFilename ? vShaderFilename : "(null)",
              fShaderFilename ? fShaderFilename : "(null)");
        return false;
    }
    return initWithVertexShaderByteArray(v.c_str(), fr.c_str());
}

bool CCGLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source) {
    std::string extensions, body;
    splitExtensions(source, extensions, body);
    // The order is fixed by GLSL ES: extensions come first, and the precision statement must
    // precede the float-based uniforms because fragment shaders have no default float precision.
    const GLchar* sources[] = {
        extensions.c_str(),
        type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n",
        kBuiltinUniforms,
        body.c_str(),
    };
    *shader = glCreateShader(type);
    // Null lengths tell GL that all four strings are zero-terminated.
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        CCLog("cocos2d: %s", logForOpenGLObject(*shader, true).c_str());
        // The log is read before the shader is deleted, and the id is cleared so that reset() and
        // the destructor do not delete it a second time.
        glDeleteShader(*shader);
        *shader = 0;
        return false;
    }
    return true;
}

// A binding takes effect at the next link, so call this after init and before link(). Without a
// program or a name it does nothing.
void CCGLProgram::addAttribute(const char* attributeName, GLuint index) {
    if (m_uProgram && attributeName)
        glBindAttribLocation(m_uProgram, index, attributeName);
}

bool CCGLProgram::link() {
    if (!m_uProgram)
        return false;
    glLinkProgram(m_uProgram);
    // GL keeps an attached shader alive until its program goes away, so the ids can be given up
    // now whether or not the link succeeds. From here on the two shader logs are empty.
    if (m_uVertShader)
        glDeleteShader(m_uVertShader);
    if (m_uFragShader)
        glDeleteShader(m_uFragShader);
    m_uVertShader = m_uFragShader = 0;
    GLint status = 0;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
    if (!status) {
        // programLog() reads through m_uProgram, so it has to run before the program is deleted
        // and the id cleared.
        CCLog("cocos2d: ERROR: Failed to link program: %s", programLog());
        ccGLDeleteProgram(m_uProgram);
        m_uProgram = 0;
        return false;
    }
    // Linking may renumber locations and resets uniform values, so remembered bytes no longer
    // describe the program.
    m_uniformCache.clear();
    return true;
}

void CCGLProgram::use() {
    ccGLUseProgram(m_uProgram);
}

void CCGLProgram::updateUniforms() {
    // The names must stand in the order of the kCCUniform enum, because the loop uses one index
    // for both.
    static const char* names[kCCUniform_MAX] = {
        kCCUniformPMatrix_s, kCCUniformMVMatrix_s, kCCUniformMVPMatrix_s, kCCUniformTime_s,
        kCCUniformSinTime_s, kCCUniformCosTime_s,  kCCUniformRandom01_s,  kCCUniformSampler_s};
    for (int i = 0; i < kCCUniform_MAX; ++i)
        m_uUniforms[i] = glGetUniformLocation(m_uProgram, names[i]);
    // glUniform calls act on the current program, so this one must be current before the sampler
    // is set.
    use();
    setUniformLocationWith1i(m_uUniforms[kCCUniformSampler], 0);
}

GLint CCGLProgram::getUniformLocationForName(const char* name) {
    if (!name || !m_uProgram)
        return -1;
    return glGetUniformLocation(m_uProgram, name);
}

// Values are compared as raw bytes, with the size included. Setting location 3 to 0.5f stores four
// bytes and returns true; the same call again returns false and GL is not reached. The bytes are
// remembered before the caller sends them, so the setters require this program to be current
// already; otherwise the cache would hold a value GL never gave this program.
bool CCGLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes) {
    if (location < 0)
        return false;
    auto& slot = m_uniformCache[location];
    if (slot.size() == bytes && memcmp(slot.data(), data, bytes) == 0)
        return false;
    slot.assign(static_cast<const unsigned char*>(data),
                static_cast<const unsigned char*>(data) + bytes);
    return true;
}

void CCGLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof i1))
        glUniform1i(location, i1);
}

void CCGLProgram::setUniformLocationWith2i(GLint location, GLint i1, GLint i2) {
    GLint v[2] = {i1, i2};
    if (updateUniformLocation(location, v, sizeof v))
        glUniform2i(location, i1, i2);
}

void CCGLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof f1))
        glUniform1f(location, f1);
}

void CCGLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    GLfloat v[2] = {f1, f2};
    if (updateUniformLocation(location, v, sizeof v))
        glUniform2f(location, f1, f2);
}

void CCGLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    GLfloat v[3] = {f1, f2, f3};
    if (updateUniformLocation(location, v, sizeof v))
        glUniform3f(location, f1, f2, f3);
}

void CCGLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3,
                                           GLfloat f4) {
    GLfloat v[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, v, sizeof v))
        glUniform4f(location, f1, f2, f3, f4);
}

// Here and in the two setters below, n counts vectors, not floats: n = 3 compares 3 * 2 * 4 = 24
// bytes.
void CCGLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int n) {
    if (floats && updateUniformLocation(location, floats, sizeof(float) * 2 * n))
        glUniform2fv(location, n, floats);
}

void CCGLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int n) {
    if (floats && updateUniformLocation(location, floats, sizeof(float) * 3 * n))
        glUniform3fv(location, n, floats);
}

void CCGLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int n) {
    if (floats && updateUniformLocation(location, floats, sizeof(float) * 4 * n))
        glUniform4fv(location, n, floats);
}

void CCGLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* m,
                                                  unsigned int n) {
    // Each matrix is 16 floats, 64 bytes. GL_FALSE passes them as they are, in column-major order.
    if (m && updateUniformLocation(location, m, sizeof(float) * 16 * n))
        glUniformMatrix4fv(location, n, GL_FALSE, m);
}

void CCGLProgram::setUniformsForBuiltins() {
    kmMat4 matrixP, matrixMV, matrixMVP;
    kmGLGetMatrix(KM_GL_PROJECTION, &matrixP);
    kmGLGetMatrix(KM_GL_MODELVIEW, &matrixMV);
    // Projection times model-view, so a vertex multiplied by the result goes through model-view
    // first.
    kmMat4Multiply(&matrixMVP, &matrixP, &matrixMV);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformPMatrix], matrixP.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVMatrix], matrixMV.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVPMatrix], matrixMVP.mat, 1);
    if (m_usesTime) {
        // The start time is fixed by the first draw that needs time and is shared by all programs.
        // Subtracting as 64-bit integers before converting to float keeps the small differences
        // between frames. Two seconds in, CC_Time is (0.2, 2, 4, 8).
        static const int64_t start = CCClock::nowMicroseconds();
        float t = static_cast<float>(CCClock::nowMicroseconds() - start) / 1e6f;
        setUniformLocationWith4f(m_uUniforms[kCCUniformTime], t / 10.0f, t, t * 2, t * 4);
        setUniformLocationWith4f(m_uUniforms[kCCUniformSinTime], t / 8.0f, t / 4.0f, t / 2.0f,
                                 sinf(t));
        setUniformLocationWith4f(m_uUniforms[kCCUniformCosTime], t / 8.0f, t / 4.0f, t / 2.0f,
                                 cosf(t));
    }
    if (m_usesRandom) {
        // Four independent values from 0 to 1, both ends included, drawn anew on each call.
        setUniformLocationWith4f(m_uUniforms[kCCUniformRandom01], rand() / (float)RAND_MAX,
                                 rand() / (float)RAND_MAX, rand() / (float)RAND_MAX,
                                 rand() / (float)RAND_MAX);
    }
}

std::string CCGLProgram::logForOpenGLObject(GLuint object, bool isShader) {
    GLint length = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero, so an object with no log gives 0.
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    if (isShader)
        glGetShaderInfoLog(object, length, nullptr, &text[0]);
    else
        glGetProgramInfoLog(object, length, nullptr, &text[0]);
    // Cuts the string at the first zero, removing the terminator that was counted in the length.
    text.resize(strlen(text.c_str()));
    return text;
}

// All three log methods share m_logBuffer, so a returned pointer holds only until the next log
// call on this object.
const char* CCGLProgram::vertexShaderLog() {
    m_logBuffer = m_uVertShader ? logForOpenGLObject(m_uVertShader, true) : std::string();
    return m_logBuffer.c_str();
}

const char* CCGLProgram::fragmentShaderLog() {
    m_logBuffer = m_uFragShader ? logForOpenGLObject(m_uFragShader, true) : std::string();
    return m_logBuffer.c_str();
}

const char* CCGLProgram::programLog() {
    m_logBuffer = m_uProgram ? logForOpenGLObject(m_uProgram, false) : std::string();
    return m_logBuffer.c_str();
}

void CCGLProgram::reset() {
    if (m_uVertShader)
        glDeleteShader(m_uVertShader);
    if (m_uFragShader)
        glDeleteShader(m_uFragShader);
    if (m_uProgram)
        ccGLDeleteProgram(m_uProgram);
    m_uVertShader = m_uFragShader = m_uProgram = 0;
    for (GLint& u : m_uUniforms)
        u = -1;
    // A rebuilt program has received no values yet; old entries would make the setters skip calls
    // it needs.
    m_uniformCache.clear();
}

NS_CC_END

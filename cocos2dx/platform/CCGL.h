// OpenGL ES 2.0 headers for the engine, as the platform provides them (Mesa's GLES2 and EGL).
#ifndef __CC_GL_H__
#define __CC_GL_H__

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// Engine names for the few entry points that differ between GL flavours.
#define glClearDepth glClearDepthf
#define CC_GL_DEPTH24_STENCIL8 GL_DEPTH24_STENCIL8_OES

#endif

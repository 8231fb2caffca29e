#pragma once
// The OpenGL entry points: through libepoxy on the desktop (OpenGL 3.3 core), Emscripten's
// WebGL 2 (OpenGL ES 3.0) bindings in the browser.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// Desktop names the back end passes only to a desktop context (it asks which at run time).
#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER 0x812D
#endif
#ifndef GL_TEXTURE_BORDER_COLOR
#define GL_TEXTURE_BORDER_COLOR 0x1004
#endif
#ifndef GL_TEXTURE_SWIZZLE_RGBA
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46
#endif
#else
#include <epoxy/gl.h>
#endif

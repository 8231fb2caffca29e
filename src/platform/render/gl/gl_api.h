#pragma once
// The OpenGL entry points: through libepoxy on the desktop (OpenGL 3.3 core), Emscripten's
// WebGL 2 (OpenGL ES 3.0) bindings in the browser.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

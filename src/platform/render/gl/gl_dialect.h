#pragma once
// The GLSL dialect of the context. Shaders are written once, for "#version 330 core"; an
// OpenGL ES 3.0 context (WebGL 2 in the browser) compiles the same text as "#version 300 es"
// with default precisions.

#include <string>
#include <string_view>

namespace Quorvel::Platform {

enum class GlslDialect { Core330, Es300 };

// The dialect of the current context: ES in the browser, and on the desktop when an ES context
// was asked for (QUORVEL_GL_ES=1, see Window); core otherwise. Needs a current context on the
// desktop.
GlslDialect ContextDialect();
inline bool ContextIsEs() { return ContextDialect() == GlslDialect::Es300; }
// The version line (Dear ImGui's renderer is started with it).
const char* GlslVersionLine(GlslDialect dialect = ContextDialect());
// The shader text in `dialect`: a text not written for 330 core is left as it is.
std::string ShaderForDialect(std::string_view source, GlslDialect dialect);
inline std::string ShaderForContext(std::string_view source) {
  return ShaderForDialect(source, ContextDialect());
}

}  // namespace Quorvel::Platform

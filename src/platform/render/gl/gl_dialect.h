#pragma once
// The GLSL dialect of the context. Shaders are written once, for "#version 330 core"; a WebGL 2
// context compiles the same text as "#version 300 es" with default precisions.

#include <string>
#include <string_view>

namespace Quorvel::Platform {

// The version line Dear ImGui's renderer is started with.
const char* GlslVersionLine();
// The shader text as this context compiles it (unchanged on the desktop).
std::string ShaderForContext(std::string_view source);

}  // namespace Quorvel::Platform

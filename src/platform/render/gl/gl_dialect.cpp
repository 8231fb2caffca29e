/*
 * Picks the GLSL dialect the current context understands and swaps a shader's version line to suit
 * it; the rest of the text is unchanged.
 */
#include "platform/render/gl/gl_dialect.h"

#include "platform/render/gl/gl_api.h"

namespace Quorvel::Platform {
namespace {

constexpr std::string_view kWrittenFor = "#version 330 core\n";
constexpr std::string_view kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";

}  // namespace

GlslDialect ContextDialect() {
#ifdef __EMSCRIPTEN__
  return GlslDialect::Es300;
#else
  return epoxy_is_desktop_gl() ? GlslDialect::Core330 : GlslDialect::Es300;
#endif
}

const char* GlslVersionLine(GlslDialect dialect) {
  return dialect == GlslDialect::Es300 ? "#version 300 es" : "#version 330 core";
}

std::string ShaderForDialect(std::string_view source, GlslDialect dialect) {
  // The first line must match exactly, newline included; otherwise the text goes through
  // untouched. The ES header adds precisions because ES fragment shaders have no default one for
  // float.
  if (dialect == GlslDialect::Es300 && source.starts_with(kWrittenFor))
    return std::string(kEsHeader) + std::string(source.substr(kWrittenFor.size()));
  return std::string(source);
}

}  // namespace Quorvel::Platform

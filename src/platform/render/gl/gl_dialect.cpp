#include "platform/render/gl/gl_dialect.h"

namespace Quorvel::Platform {
namespace {

constexpr std::string_view kWrittenFor = "#version 330 core\n";
#ifdef __EMSCRIPTEN__
constexpr std::string_view kContextHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;\n";
#endif

}  // namespace

const char* GlslVersionLine() {
#ifdef __EMSCRIPTEN__
  return "#version 300 es";
#else
  return "#version 330 core";
#endif
}

std::string ShaderForContext(std::string_view source) {
#ifdef __EMSCRIPTEN__
  if (source.substr(0, kWrittenFor.size()) == kWrittenFor)
    return std::string(kContextHeader) + std::string(source.substr(kWrittenFor.size()));
#else
  static_cast<void>(kWrittenFor);
#endif
  return std::string(source);
}

}  // namespace Quorvel::Platform

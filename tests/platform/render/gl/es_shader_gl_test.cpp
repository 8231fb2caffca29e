// The built-in shaders as an OpenGL ES 3.0 context takes them (WebGL 2 in the browser build):
// in the ES dialect each one compiles and links there. Skips only when no ES context can be
// made.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/render/gl/gl_dialect.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/gl_shader_library.h"
#include "support/gl_driver_pin.h"

namespace Quorvel::Platform {
namespace {

class EsContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      GTEST_SKIP() << "SDL video cannot start: " << SDL_GetError();
    videoStarted_ = true;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    window_ = SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) GTEST_SKIP() << "no OpenGL ES 3.0 context can be made here: " << SDL_GetError();
    SDL_GL_MakeCurrent(window_, context_);
    Testing::PinLoadedGlDrivers();  // see gl_driver_pin.h
  }
  void TearDown() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_GL_ResetAttributes();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

 private:
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

TEST_F(EsContextTest, EveryBuiltInShaderCompilesAndLinksAsGlslEs300) {
  for (const ShaderSource& source : BuiltinShaders()) {
    SCOPED_TRACE(std::string(source.name));
    EXPECT_NO_THROW(GlProgram(std::string(source.name),
                              ShaderForDialect(source.vertex, GlslDialect::Es300),
                              ShaderForDialect(source.fragment, GlslDialect::Es300)));
  }
}

TEST_F(EsContextTest, TheCoreDialectIsNotEsGlsl) {
  // The check above would pass on a driver that takes anything: this one must not. A program
  // translates text written for 330 core itself, so the desktop version line goes without its
  // profile word, which the translation leaves alone.
  const ShaderSource& sky = BackEndShader("Sky");
  auto desktop = [](std::string_view source) {
    std::string text(source);
    const std::string core = "#version 330 core";
    EXPECT_TRUE(text.starts_with(core));
    return text.replace(0, core.size(), "#version 330");
  };
  EXPECT_THROW(GlProgram("Sky", desktop(sky.vertex), desktop(sky.fragment)), std::runtime_error);
}

TEST_F(EsContextTest, AProgramTakesTheCoreTextInTheContextsDialect) {
  const ShaderSource& sky = BackEndShader("Sky");
  EXPECT_EQ(ContextDialect(), GlslDialect::Es300);
  EXPECT_NO_THROW(GlProgram("Sky", std::string(sky.vertex), std::string(sky.fragment)));
}

}  // namespace
}  // namespace Quorvel::Platform

// The context these suites draw on is the kind their run asks for: OpenGL ES 3.0, with its shader
// dialect, under QUORVEL_GL_ES=1 (the browser's WebGL 2), 3.3 core otherwise. Without this the
// ES run could quietly draw on a desktop context and prove nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "gl_fixture.h"
#include "platform/render/gl/gl_dialect.h"

namespace Quorvel::Platform {
namespace {

class ContextKindTest : public GlFrameTest {
 protected:
  ContextKindTest() : GlFrameTest(8, 8) {}
};

TEST_F(ContextKindTest, IsTheKindTheRunAsksFor) {
  const char* value = std::getenv("QUORVEL_GL_ES");
  const bool es = value && std::string_view(value) == "1";
  EXPECT_EQ(ContextDialect(), es ? GlslDialect::Es300 : GlslDialect::Core330);
  EXPECT_STREQ(GlslVersionLine(), es ? "#version 300 es" : "#version 330 core");
}

}  // namespace
}  // namespace Quorvel::Platform

#include "platform/gui/text_mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/render/sdf_font.h"
#include "platform/scene/game_object.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class TextMeshTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    try {
      font = std::make_unique<SdfFont>(FindSystemFont());
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << e.what();
    }
  }
  TextMesh& Make(const std::string& text, float size, float maxWidth = 0) {
    auto& mesh = GameObject::Create("Sign").AddComponent<TextMesh>();
    mesh.SetText(text);
    mesh.SetSize(size);
    mesh.SetMaxWidth(maxWidth);
    return mesh;
  }
  // The bounds of glyph i's quad (4 vertices a glyph, in order).
  static Bounds Quad(const Mesh& mesh, int i) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int k = 0; k < 4; ++k) {
      const glm::vec3 p = mesh.vertices().at(static_cast<std::size_t>(i * 4 + k)).position;
      lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
  std::unique_ptr<SdfFont> font;
};

// Read from the -z side (as a Quad is seen), the text runs along +x with its glyphs upright,
// centred on the object, its line as tall as "size" and no wider than "maxWidth".
TEST_F(TextMeshTest, LaysTheLineOutReadableFromItsFace) {
  const Mesh& mesh = Make("x10", 1.0f).Build(*font);
  ASSERT_EQ(mesh.vertices().size(), 12u);
  EXPECT_LT(Quad(mesh, 0).center.x, Quad(mesh, 1).center.x);
  EXPECT_LT(Quad(mesh, 1).center.x, Quad(mesh, 2).center.x);
  EXPECT_NEAR(mesh.bounds().center.x, 0.0f, 0.1f);
  EXPECT_LE(mesh.bounds().extents.y * 2, 1.0f + 1e-3f);
  EXPECT_GT(mesh.bounds().extents.y * 2, 0.5f);
  // Upright: a glyph's top edge takes the top of its bitmap (v rises with y).
  const auto& v = mesh.vertices();
  EXPECT_GT(v[2].position.y, v[0].position.y);
  EXPECT_GT(v[2].uv.y, v[0].uv.y);
  EXPECT_GT(v[1].uv.x, v[0].uv.x);
  // Every triangle is wound to face -z, the side it reads from.
  for (std::size_t i = 0; i + 2 < mesh.indices().size(); i += 3) {
    const glm::vec3 a = v[mesh.indices()[i]].position, b = v[mesh.indices()[i + 1]].position,
                    c = v[mesh.indices()[i + 2]].position;
    EXPECT_LT(glm::cross(b - a, c - a).z, 0.0f);
    EXPECT_EQ(v[mesh.indices()[i]].normal, glm::vec3(0, 0, -1));
  }

  const Mesh& narrow = Make("x10", 1.0f, 0.5f).Build(*font);
  EXPECT_LE(narrow.bounds().extents.x * 2, 0.5f + 1e-3f);
  EXPECT_GT(narrow.bounds().extents.x * 2, 0.4f);
}

TEST_F(TextMeshTest, ANewTextIsLaidOutAgain) {
  TextMesh& sign = Make("1", 1.0f);
  const std::size_t one = sign.Build(*font).vertices().size();
  sign.SetText("-3");
  EXPECT_GT(sign.Build(*font).vertices().size(), one);
}

}  // namespace
}  // namespace Quorvel::Platform

// The running window's labels that float over the world (the growth bar's title and its sign)
// must read on the white road: drawn from the real template at the game's size over white,
// each is ringed by dark pixels.

#include <gtest/gtest.h>

#include "platform/assets/asset_store.h"
#include "platform/gui/canvas.h"
#include "platform/gui/image.h"
#include "platform/gui/rect_transform.h"
#include "platform/gui/text.h"
#include "platform/render/gl/gl_fixture.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instantiate.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {
namespace {

// The game's own window size: half the reference canvas, a canvas unit is half a pixel.
constexpr int kWidth = 540, kHeight = 960;
constexpr float kScale = 0.5f;

class RunningLabelsTest : public GlFrameTest {
 protected:
  RunningLabelsTest() : GlFrameTest(kWidth, kHeight) {}

  void SetUp() override {
    GlFrameTest::SetUp();
    if (IsSkipped()) return;
    GameObject& root = GameObject::Create("Canvas");
    root.SetLayer(kUiLayer);
    Canvas& canvas = root.AddComponent<Canvas>();
    GameObject& ground = GameObject::Create("WhiteGround");
    ground.SetLayer(kUiLayer);
    ground.transform().SetParent(&canvas.transform(), false);
    auto& stretch = ground.AddComponent<RectTransform>();
    stretch.SetAnchorMin({0, 0});
    stretch.SetAnchorMax({1, 1});
    stretch.SetSizeDelta({0, 0});
    ground.AddComponent<Image>().SetColor({1, 1, 1, 1});
    GameObject* running = engine().assets().LoadPrefab("UI/Running");
    ASSERT_NE(running, nullptr);
    window_ = &Instantiate(*running, canvas.transform());
  }

  template <class T>
  T* Part(std::string_view path) const {
    Transform* found = window_->transform().Find(path);
    return found ? found->gameObject().GetComponent<T>() : nullptr;
  }

  // Pixels inside the label's rect (from the centre of the "Progress" group, which sits at
  // the canvas centre here) that are clearly dark.
  int DarkPixels(const FrameImage& frame, glm::vec2 centre, glm::vec2 size) const {
    const glm::vec2 mid = glm::vec2(kWidth, kHeight) * 0.5f;
    const int x0 = static_cast<int>(mid.x + (centre.x - size.x / 2) * kScale);
    const int x1 = static_cast<int>(mid.x + (centre.x + size.x / 2) * kScale);
    const int y0 = static_cast<int>(mid.y - (centre.y + size.y / 2) * kScale);
    const int y1 = static_cast<int>(mid.y - (centre.y - size.y / 2) * kScale);
    int dark = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const glm::vec4 p = frame.Pixel(x, y);
        dark += std::max({p.r, p.g, p.b}) < 0.35f;
      }
    return dark;
  }

  GameObject* window_ = nullptr;
};

TEST_F(RunningLabelsTest, TitleAndSignOverTheWorldAreRingedInDarkOnWhite) {
  auto* group = Part<RectTransform>("Progress");
  auto* title = Part<Text>("Progress/ProgressTitle");
  auto* sign = Part<Text>("Progress/ProgressText");
  ASSERT_TRUE(group && title && sign);
  group->SetAnchoredPosition({0, 0});
  title->SetText("Common");
  sign->SetText("+10");
  sign->SetColor({0, 1, 0, 1});
  const FrameImage frame = Frame();
  // A ring a couple of pixels wide round the glyphs makes several hundred clearly dark pixels
  // at this size; a hairline makes next to none.
  const struct {
    const char* name;
    glm::vec2 centre, size;
  } labels[] = {{"title", {0, 24}, {320, 60}}, {"sign", {0, 92}, {260, 84}}};
  for (const auto& label : labels)
    EXPECT_GT(DarkPixels(frame, label.centre, label.size), 300) << label.name;
}

}  // namespace
}  // namespace Quorvel::Platform

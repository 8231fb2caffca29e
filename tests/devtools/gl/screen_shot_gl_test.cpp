// A screenshot key press in an offscreen run writes a PNG of the screen's size into the
// user's data folder (the asset folder here is not called "Assets").

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "devtools/screen_shot.h"
#include "platform/app/window.h"
#include "platform/assets/asset_store.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"
#include "support/gl_driver_pin.h"
#include "support/test_engine.h"

namespace {

using namespace Quorvel::Platform;
namespace fs = std::filesystem;

constexpr int kWidth = 90, kHeight = 160;

TEST(ScreenShotOffscreen, PWritesAPngOfTheScreenSizeIntoTheDataFolder) {
  std::optional<Window> window;
  try {
    window.emplace(WindowOptions{.width = kWidth, .height = kHeight, .offscreen = true});
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
  }
  Quorvel::Testing::PinLoadedGlDrivers();  // see gl_driver_pin.h
  Quorvel::Testing::TempDir data;
  const char* before = std::getenv("QUORVEL_DATA_DIR");
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  setenv("QUORVEL_DATA_DIR", data.path().c_str(), 1);
  {
    Engine engine({.assetsDir = Quorvel::Testing::AssetsDir(),
                   .headless = false,
                   .screenWidth = kWidth,
                   .screenHeight = kHeight});
    GameObject::Create("Tools").AddComponent<ScreenShot>();
    engine.StepFixed();
    engine.Get<Input>().scripted()->Hold(KeyCode::P);
    engine.StepFixed();
    EXPECT_EQ(engine.Get<RenderSystem>().pendingCaptures(), 0u) << "written at the frame's end";
  }
  saved ? setenv("QUORVEL_DATA_DIR", saved->c_str(), 1) : unsetenv("QUORVEL_DATA_DIR");

  const fs::path folder = data.path() / "Screenshots" / "90x160";
  std::vector<fs::path> shots;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].extension(), ".png");
  EXPECT_TRUE(shots[0].filename().string().starts_with("90x160_"));
  // Read back through the asset store's PNG reader.
  AssetStore store(folder);
  auto png = store.Load<Texture>(shots[0].stem().string());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->width(), kWidth);
  EXPECT_EQ(png->height(), kHeight);
}

}  // namespace

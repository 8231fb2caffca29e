// The screenshot key in offscreen runs: a press writes a PNG of the screen's size, and the
// success line, with the shot's ordinal in its folder, follows once the file is there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "devtools/screen_shot.h"
#include "platform/assets/asset_store.h"
#include "platform/assets/texture.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"
#include "platform/store/key_value_store.h"
#include "support/gl_driver_pin.h"
#include "support/test_engine.h"

namespace {

using namespace Quorvel::Platform;
namespace fs = std::filesystem;

constexpr int kWidth = 90, kHeight = 160;
constexpr std::string_view kDone = "***截图成功:";

class ScreenShotOffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      window_.emplace(WindowOptions{.width = kWidth, .height = kHeight, .offscreen = true});
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
    }
    Quorvel::Testing::PinLoadedGlDrivers();  // see gl_driver_pin.h
  }
  void TearDown() override {
    engine_.reset();
    window_.reset();
    KeyValueStore::CloseShared();
  }

  // An engine drawing into the window, on an asset folder at `assets` (made here), with the
  // screenshot tool on an object; one frame drawn.
  void Start(const fs::path& assets) {
    fs::create_directories(assets);
    engine_.reset();
    engine_.emplace(EngineOptions{.assetsDir = assets,
                                  .screenWidth = kWidth,
                                  .screenHeight = kHeight,
                                  .developerTools = true},
                    WindowBackends(*window_));
    GameObject::Create("Tools").AddComponent<ScreenShot>();
    engine_->StepFixed();
  }
  // P down for one frame, up for the next.
  void PressP() {
    ScriptedInput& input = *engine_->Get<Input>().scripted();
    input.Hold(KeyCode::P);
    engine_->StepFixed();
    input.Release(KeyCode::P);
    engine_->StepFixed();
  }
  static std::vector<fs::path> Files(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
  }
  static std::vector<std::string> DoneLines(const Log::Capture& log) {
    std::vector<std::string> lines;
    for (const Log::Line& line : log.lines())
      if (line.plain.find(kDone) != std::string::npos) lines.push_back(line.plain);
    return lines;
  }

  Quorvel::Testing::TempDir temp_;
  std::optional<Window> window_;
  std::optional<Engine> engine_;
};

TEST_F(ScreenShotOffscreenTest, EachPressWritesAShotAndThenLogsItsOrdinalInItsFolder) {
  const fs::path folder = temp_.path() / "game" / "Quorvel_Screenshot" / "90x160";
  fs::create_directories(folder / "older");  // a subfolder is not a shot
  for (int i = 0; i < 3; ++i) std::ofstream(folder / ("old" + std::to_string(i) + ".png"));
  Start(temp_.path() / "game" / "Assets");
  Log::Capture log;
  PressP();
  PressP();  // again while frozen

  const std::vector<std::string> done = DoneLines(log);
  ASSERT_EQ(done.size(), 2u);
  std::vector<std::string> names;
  for (const fs::path& file : Files(folder))
    if (file.filename().string().starts_with("90x160_")) names.push_back(file.filename());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  for (std::size_t i = 0; i < done.size(); ++i) {
    const std::string tail =
        ".png  |***存放路径" + folder.generic_string() + "  |***该尺寸数量" + std::to_string(4 + i);
    EXPECT_TRUE(done[i].ends_with(tail)) << done[i];
    const std::string name = done[i].substr(done[i].find(kDone) + kDone.size(), 47);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST_F(ScreenShotOffscreenTest, WithoutAnAssetsFolderTheShotGoesBesideTheUsersData) {
  const fs::path chosen = temp_.path() / "chosen-data", fromEnv = temp_.path() / "env-data";
  const char* before = std::getenv("QUORVEL_DATA_DIR");
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  setenv("QUORVEL_DATA_DIR", fromEnv.c_str(), 1);
  // As the program runs with --data-dir (the store is opened there first), then without a
  // store, where the data folder's own rules apply.
  for (const fs::path& data : {chosen, fromEnv}) {
    SCOPED_TRACE(data.filename().string());
    if (data == chosen) KeyValueStore::OpenSharedIn(data.string());
    Start(temp_.path() / "game");  // "game" holds no "/Assets"
    PressP();
    KeyValueStore::CloseShared();
    const std::vector<fs::path> shots = Files(data / "Screenshots" / "90x160");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    // Read back through the asset store's PNG reader.
    AssetStore store(shots[0].parent_path());
    auto png = store.Load<Texture>(shots[0].stem().string());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), kWidth);
    EXPECT_EQ(png->height(), kHeight);
  }
  saved ? setenv("QUORVEL_DATA_DIR", saved->c_str(), 1) : unsetenv("QUORVEL_DATA_DIR");
}

TEST_F(ScreenShotOffscreenTest, AShotThatCannotBeWrittenIsAnErrorAndNoSuccessLine) {
  const fs::path shots = temp_.path() / "game" / "Quorvel_Screenshot";
  // A file where the folders go; a folder that leads where no file can be made.
  const std::function<void()> blocks[] = {
      [&] { std::ofstream{shots}; },
      [&] {
        fs::create_directories(shots);
        fs::create_directory_symlink("/proc", shots / "90x160");
      },
  };
  fs::create_directories(shots.parent_path());
  for (const auto& block : blocks) {
    SCOPED_TRACE(&block == &blocks[0] ? "a file in the way" : "a folder leading nowhere");
    fs::remove_all(shots);
    block();
    Start(temp_.path() / "game" / "Assets");
    Log::Capture log;
    PressP();
    EXPECT_TRUE(log.Contains(Log::Level::Error, "/90x160/90x160_")) << "the cause";
    EXPECT_TRUE(DoneLines(log).empty()) << DoneLines(log).front();
    EXPECT_EQ(engine_->Get<RenderSystem>().pendingCaptures(), 0u);
  }
}

}  // namespace

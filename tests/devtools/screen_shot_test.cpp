// The screenshot tool in headless runs: folder and file names, the log line, freezing, and
// the null renderer's refusal to capture.

#include "devtools/screen_shot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/app/screen.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"

namespace {

using namespace Quorvel::Platform;
namespace fs = std::filesystem;

TEST(ScreenShotFolder, ReplacesEveryAssetsFolderOrGoesBesideTheDataFolder) {
  struct Case {
    std::string dataPath, expected;
  } cases[] = {
      {"/home/dev/game/Assets", "/home/dev/game/Quorvel_Screenshot/1080x1920"},
      {"/a/Assets/b/Assets", "/a/Quorvel_Screenshot/1080x1920/b/Quorvel_Screenshot/1080x1920"},
      {"/home/dev/quorvel/assets", "/data/quorvel/Screenshots/1080x1920"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScreenShot::Folder(c.dataPath, "1080x1920", "/data/quorvel"), c.expected)
        << c.dataPath;
  EXPECT_EQ(ScreenShot::SizeText(1080, 1920), "1080x1920");
}

TEST(ScreenShotFolder, FileNamesAreTheSizeAndAFreshVersion4Uuid) {
  const std::string a = ScreenShot::FileName("1080x1920");
  const std::string b = ScreenShot::FileName("1080x1920");
  const std::regex form(
      "1080x1920_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png");
  EXPECT_TRUE(std::regex_match(a, form)) << a;
  EXPECT_TRUE(std::regex_match(b, form)) << b;
  EXPECT_NE(a, b);
}

class ScreenShotTest : public Quorvel::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    assets_ = temp_.path() / "game" / "Assets";
    fs::create_directories(assets_);
    RestartWith(assets_);
    GameObject::Create("Tools").AddComponent<ScreenShot>();
    engine().StepFixed();
  }

  // Holds a key for one frame, then lets it go for one.
  void Tap(KeyCode key) {
    ScriptedInput& input = *engine().Get<Input>().scripted();
    input.Hold(key);
    engine().StepFixed();
    input.Release(key);
    engine().StepFixed();
  }

  fs::path Folder() const { return temp_.path() / "game" / "Quorvel_Screenshot" / "1080x1920"; }

  Quorvel::Testing::TempDir temp_;
  fs::path assets_;
};

TEST_F(ScreenShotTest, PFreezesCountsTheShotsOfItsSizeAndOUnfreezes) {
  fs::create_directories(Folder() / "older");  // a subfolder is not a shot
  for (int i = 0; i < 3; ++i) std::ofstream(Folder() / ("old" + std::to_string(i) + ".png"));
  Log::Capture log;
  Tap(KeyCode::P);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  ASSERT_EQ(log.Count(Log::Level::Info, "***截图成功:1080x1920_"), 1u);
  std::string line;
  for (const Log::Line& l : log.lines())
    if (l.plain.find("***截图成功:") != std::string::npos) line = l.plain;
  EXPECT_NE(line.find(".png  |***存放路径" + Folder().generic_string() + "  |***该尺寸数量4"),
            std::string::npos)
      << line;

  Tap(KeyCode::P);  // again while frozen: one more shot
  EXPECT_EQ(log.Count(Log::Level::Info, "***截图成功:"), 2u);
  Tap(KeyCode::O);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(ScreenShotTest, TheNullRendererSaysItCannotCaptureAndWritesNothing) {
  Log::Capture log;
  Tap(KeyCode::P);
  EXPECT_TRUE(log.Contains(Log::Level::Warning, "null renderer"));
  EXPECT_TRUE(log.Contains(Log::Level::Warning, "is not written"));
  EXPECT_EQ(engine().Get<RenderSystem>().pendingCaptures(), 0u);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Folder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 0);
}

TEST_F(ScreenShotTest, WithoutAnAssetsFolderShotsGoBesideTheGamesStore) {
  // As the program runs with --data-dir: the store is opened there first.
  const fs::path data = temp_.path() / "chosen-data";
  KeyValueStore::OpenSharedIn(data.string());
  RestartWith(temp_.path() / "game");  // "game" holds no "/Assets"
  GameObject::Create("Tools").AddComponent<ScreenShot>();
  engine().StepFixed();
  Tap(KeyCode::P);
  KeyValueStore::CloseShared();
  EXPECT_TRUE(fs::is_directory(data / "Screenshots" / "1080x1920"));
}

TEST_F(ScreenShotTest, AFolderThatCannotBeMadeFailsTheStepAndCapturesNothing) {
  std::ofstream(temp_.path() / "game" / "Quorvel_Screenshot");  // a file where the folder goes
  Log::Capture log;
  Tap(KeyCode::P);
  EXPECT_FALSE(log.Contains(Log::Level::Info, "***截图成功:"));
  EXPECT_EQ(engine().Get<RenderSystem>().pendingCaptures(), 0u);
}

}  // namespace

// The screenshot tool in headless runs: folder and file names, freezing, and a press that
// captures nothing because no pixels are drawn (the offscreen tests in gl/ write files).

#include "devtools/screen_shot.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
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
    Restart(true);
  }

  // An engine (with the developer tools or as players get it) with the tool on an object.
  void Restart(bool developerTools) {
    RestartWith(assets_, developerTools);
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

TEST_F(ScreenShotTest, PFreezesAndLogsAnErrorThatNothingWasCapturedAndOUnfreezes) {
  Log::Capture log;
  Tap(KeyCode::P);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(engine().scene().FindObjectOfType<ScreenShot>()->frozen()) << "the note's cue";
  Tap(KeyCode::P);  // again while frozen
  EXPECT_EQ(log.Count(Log::Level::Error, "ScreenShot: nothing was captured"), 2u);
  EXPECT_EQ(log.Count(Log::Level::Info, "***截图成功"), 0u);
  EXPECT_EQ(log.Count(Log::Level::Warning, ""), 0u);
  EXPECT_EQ(engine().Get<RenderSystem>().pendingCaptures(), 0u);
  EXPECT_FALSE(fs::exists(Folder().parent_path())) << "no folder is made for nothing";
  Tap(KeyCode::O);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(engine().scene().FindObjectOfType<ScreenShot>()->frozen());
}

TEST_F(ScreenShotTest, WithoutTheDeveloperToolsTheKeysDoNothing) {
  Restart(false);
  Log::Capture log;
  Tap(KeyCode::P);
  EXPECT_EQ(Time::timeScale(), 1.0f) << "a player's P froze the game";
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().plain;
  Time::SetTimeScale(0.5f);  // O leaves the game's own time scale alone too
  Tap(KeyCode::O);
  EXPECT_EQ(Time::timeScale(), 0.5f);
  Time::SetTimeScale(1);
}

}  // namespace

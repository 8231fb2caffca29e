// The screenshot note in a real window on a virtual X display: while the game is frozen for a
// shot the window shows it over the presented frame, O takes it away, and the shot itself
// never has it. Skipped where no virtual display or GL context can be had.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "devtools/screen_shot.h"
#include "e2e/virtual_display.h"
#include "platform/assets/asset_store.h"
#include "platform/assets/texture.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/kernel/engine.h"
#include "platform/scene/game_object.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"
#include "platform/store/key_value_store.h"
#include "support/address_sanitizer.h"
#include "support/gl_driver_pin.h"
#include "support/test_engine.h"

#if defined(QUORVEL_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace Quorvel::Platform;
namespace fs = std::filesystem;

// The X, D-Bus and GL libraries of a window keep some memory to the end of the process; what
// they take while this test runs is not the game's to free.
struct WindowLibrariesNotLeakChecked {
#if defined(QUORVEL_ADDRESS_SANITIZER)
  WindowLibrariesNotLeakChecked() { __lsan_disable(); }
  ~WindowLibrariesNotLeakChecked() { __lsan_enable(); }
#endif
};

TEST(ScreenShotNote, ShownOverTheWindowWhileFrozenAndNeverInTheShot) {
  [[maybe_unused]] WindowLibrariesNotLeakChecked unchecked;
  Quorvel::Testing::VirtualDisplay display;
  std::string why;
  const std::string name = display.Start(why);
  if (name.empty()) GTEST_SKIP() << why;
  const char* before = std::getenv("DISPLAY");
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  ASSERT_EQ(setenv("DISPLAY", name.c_str(), 1), 0);
  Quorvel::Testing::TempDir dir;
  fs::create_directories(dir.path() / "game");
  {
    std::optional<Window> window;
    try {
      window.emplace(
          WindowOptions{.width = 180, .height = 320, .windowSize = glm::ivec2(180, 320)});
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no window with OpenGL here: " << e.what();
    }
    Quorvel::Testing::PinLoadedGlDrivers();
    KeyValueStore::OpenSharedIn((dir.path() / "data").string());
    {
      EngineBackends backends = WindowBackends(*window);
      backends.input = std::make_unique<ScriptedInput>();  // the test presses the keys
      Engine engine(EngineOptions{.assetsDir = dir.path() / "game",
                                  .screenWidth = 180,
                                  .screenHeight = 320,
                                  .developerTools = true},
                    std::move(backends));
      auto& shot = GameObject::Create("Tools").AddComponent<ScreenShot>();
      ScriptedInput& input = *engine.Get<Input>().scripted();
      const auto tap = [&](KeyCode key) {
        input.Hold(key);
        engine.StepFixed();
        input.Release(key);
        engine.StepFixed();
      };
      engine.StepFixed();
      EXPECT_EQ(shot.notesDrawn(), 0) << "a note before any shot";
      tap(KeyCode::P);
      engine.StepFixed();
      const int shown = shot.notesDrawn();
      EXPECT_GE(shown, 2) << "the note is drawn over every frame while frozen";
      tap(KeyCode::O);
      const int afterO = shot.notesDrawn();
      engine.StepFrames(3);
      EXPECT_EQ(shot.notesDrawn(), afterO) << "the note stays after O";

      // The shot is the game's frame alone: an empty scene is one colour, which the note's
      // light text and dark box would break.
      const fs::path folder = dir.path() / "data" / "Screenshots" / "180x320";
      ASSERT_TRUE(fs::is_directory(folder));
      const fs::directory_entry file = *fs::directory_iterator(folder);
      AssetStore store(folder);
      auto png = store.Load<Texture>(file.path().stem().string());
      ASSERT_NE(png, nullptr);
      const std::vector<std::uint8_t>& rgba = png->rgba();
      ASSERT_EQ(rgba.size(), 180u * 320u * 4u);
      std::size_t unlike = 0;
      for (std::size_t i = 0; i < rgba.size(); i += 4)
        unlike += !std::equal(rgba.begin() + i, rgba.begin() + i + 4, rgba.begin());
      EXPECT_EQ(unlike, 0u) << "pixels unlike the first in the shot";
    }
    KeyValueStore::CloseShared();
  }
  saved ? setenv("DISPLAY", saved->c_str(), 1) : unsetenv("DISPLAY");
}

}  // namespace

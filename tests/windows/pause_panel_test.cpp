#include "windows/pause_panel.h"

#include <gtest/gtest.h>

#include "platform/gui/button.h"
#include "platform/scene/game_object.h"
#include "windows/main_panel.h"
#include "windows/window_fixture.h"

namespace Quorvel::UIFramework {
namespace {

using Enum::PlayState;

class PausePanelTest : public Testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    LoadMain();
    main = Window<MainPanel>(Enum::WinEnum::Main);
    ASSERT_TRUE(main);
    Platform::GameObject* pause = scene().Find("Pause");
    ASSERT_TRUE(pause);
    panel = pause->GetComponent<PausePanel>();
    ASSERT_TRUE(panel);
  }
  Platform::Button& ButtonOf(const char* path) {
    return *panel->transform().Find(path)->gameObject().GetComponent<Platform::Button>();
  }
  std::shared_ptr<MainPanel> main;
  PausePanel* panel = nullptr;
};

// The game's windows stay frozen under the pause window: only its own buttons take the pointer.
TEST_F(PausePanelTest, ShowsWhilePausedAndOnlyItsButtonsTakeThePointer) {
  EXPECT_FALSE(panel->shown());
  engine().SetPaused(true);
  engine().StepFixed();
  EXPECT_TRUE(panel->shown());
  Click(*main->Mask);  // a press on the start window does not start the run
  EXPECT_EQ(Manager::PlayStateManager::Instance().curState(), PlayState::Wait);
  EXPECT_TRUE(engine().paused());

  Click(ButtonOf("Panel/Resume"));
  EXPECT_FALSE(engine().paused());
  EXPECT_FALSE(panel->shown());
  // Paused again by the key or the focus, it shows again.
  engine().SetPaused(true);
  engine().StepFixed();
  EXPECT_TRUE(panel->shown());
  Click(ButtonOf("Panel/Quit"));
  EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
}  // namespace Quorvel::UIFramework

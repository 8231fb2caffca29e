// Taps through the window's own input: SDL events, of which a rendered frame may hold a
// press and its release together.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/sdl_input.h"
#include "windows/main_panel.h"
#include "windows/result_panels.h"
#include "windows/window_fixture.h"

namespace Quorvel::UIFramework {
namespace {

using Enum::PlayState;
using Enum::WinEnum;

class QuickTapTest : public Testing::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    WindowTest::SetUp();
    LoadMain();
    // Positions pass unchanged: the test pushes them in screen pixels.
    auto source = std::make_unique<Platform::SdlInput>([](const glm::vec2& p) { return p; });
    sdl_ = source.get();
    engine().Get<Platform::Input>().SetSource(std::move(source));
  }
  void TearDown() override {
    WindowTest::TearDown();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // A press and release on `button` that both arrive before the next step, then a few steps.
  void QuickTap(const Platform::Button& button) {
    const auto corners =
        button.gameObject().GetComponent<Platform::RectTransform>()->GetWorldCorners();
    const glm::vec2 centre = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(std::lround(centre.x));
      e.button.y = static_cast<int>(std::lround(centre.y));
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) sdl_->Queue(event);
    engine().StepFrames(3);
  }

  Platform::SdlInput* sdl_ = nullptr;
};

TEST_F(QuickTapTest, AQuickTapStartsTheRunAndPressesNext) {
  QuickTap(*Window<MainPanel>(WinEnum::Main)->Mask);
  EXPECT_EQ(Manager::PlayStateManager::Instance().curState(), PlayState::Walk);
  EXPECT_FALSE(Visible(WinEnum::Main));

  HoldRunner();
  Manager::PlayStateManager::Instance().Switch(PlayState::Success);
  Send(PlayState::Success, 2);
  Passes(152);
  ASSERT_TRUE(Visible(WinEnum::Success));
  QuickTap(*Window<SuccessPanel>(WinEnum::Success)->Next);
  EXPECT_FALSE(Visible(WinEnum::Success));
  EXPECT_TRUE(Visible(WinEnum::Main));
  EXPECT_EQ(Manager::PlayStateManager::Instance().curState(), PlayState::Wait);
}

}  // namespace
}  // namespace Quorvel::UIFramework

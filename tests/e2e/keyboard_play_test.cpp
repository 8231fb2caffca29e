// A run played from the keyboard on the real main scene: the tap key starts it, the arrows
// steer the runner within its band, the tap key launches the finale and Esc pauses. The start
// window's hint follows the device used last.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/gui/text.h"
#include "run_fixture.h"
#include "runner/slide_controller.h"
#include "ui/ui_manager.h"

namespace Quorvel::Testing {
namespace {

using Enum::PlayState;
using Platform::KeyCode;

class KeyboardPlayTest : public RunTest {
 protected:
  void Tap(KeyCode key) {
    In().Hold(key);
    engine().StepFixed();
    In().Release(key);
    engine().StepFixed();
  }
  std::string Hint() {
    Platform::GameObject* main =
        Manager::UIManager::Instance().UIMap.at(Enum::WinEnum::Main)->gameObject();
    return main->transform().Find("Hint")->gameObject().GetComponent<Platform::Text>()->text();
  }
  // Holds `key` for `frames` walk frames; the farthest the runner got from the path.
  float Steer(KeyCode key, int frames) {
    In().Hold(key);
    float farthest = 0;
    for (int i = 0; i < frames; ++i) {
      const float before = Runner().localPosition().x;
      engine().StepFixed();
      const float step = Runner().localPosition().x - before;
      EXPECT_LE(std::abs(step), Behaviour::SlideController::kMaxStep + 1e-5f);
      farthest = std::max(farthest, std::abs(Runner().localPosition().x));
    }
    In().Release(key);
    engine().StepFixed();
    return farthest;
  }
};

TEST_F(KeyboardPlayTest, TheTapKeyStartsTheArrowsSteerTheTapLaunchesAndEscPauses) {
  LoadLevel(1);
  engine().StepFixed();
  EXPECT_EQ(Hint(), "Slide to steer");
  Tap(KeyCode::PadLeft);
  EXPECT_EQ(Hint(), "Stick to steer");
  Tap(KeyCode::Left);
  EXPECT_EQ(State(), PlayState::Wait) << "steering does not start the run";
  EXPECT_EQ(Hint(), "\u2190 \u2192 to steer");

  Tap(KeyCode::Space);
  ASSERT_EQ(State(), PlayState::Walk);

  const float width = Runner().gameObject().GetComponent<Behaviour::SlideController>()->widthLimit;
  EXPECT_GT(Runner().localPosition().x, -1e-4f) << "nothing steered before the walk";
  // The level's side walls may stop it short of the band's edge; never past the edge.
  const float limit = width + Behaviour::SlideController::kMaxStep + 1e-4f;
  EXPECT_LE(Steer(KeyCode::Right, 90), limit);
  EXPECT_GT(Runner().localPosition().x, 1.0f);
  EXPECT_LE(Steer(KeyCode::Left, 90), limit);
  EXPECT_LT(Runner().localPosition().x, -1.0f);

  // At the end of the path, Return is the press that launches the flight.
  Message::MessageManager& bus = Message::MessageManager::Instance();
  bus.SendMsg(static_cast<int>(Enum::MessageType::ChooseWay), 1);
  bus.SendMsg(static_cast<int>(Enum::MessageType::AfterEnd), 60);
  Follower().SetRelativePosition(1.0f);
  engine().StepFixed();
  ASSERT_EQ(State(), PlayState::EndWait);
  In().Hold(KeyCode::Return);
  engine().StepFixed();
  EXPECT_EQ(State(), PlayState::Fly);
  EXPECT_TRUE(controller->isClicked);
  In().Release(KeyCode::Return);

  Tap(KeyCode::Escape);
  EXPECT_TRUE(engine().paused());
  Tap(KeyCode::Escape);
  EXPECT_FALSE(engine().paused());
}

// The tap key presses the window's one way on: the start window's tap area, Next and Retry,
// and no other button of any window template.
TEST(WindowTemplates, OnlyTheTapAreaNextAndRetryAreSubmitButtons) {
  std::vector<std::string> submit;
  for (const auto& file : std::filesystem::directory_iterator(QUORVEL_TEST_ASSETS "/UI")) {
    if (file.path().extension() != ".json") continue;
    std::ifstream in(file.path());
    const nlohmann::json prefab = nlohmann::json::parse(in);
    std::vector<const nlohmann::json*> open{&prefab.at("root")};
    while (!open.empty()) {
      const nlohmann::json& node = *open.back();
      open.pop_back();
      if (const auto components = node.find("components"); components != node.end())
        for (const nlohmann::json& component : *components)
          if (component.value("type", "") == "Button" && component.value("submit", false))
            submit.push_back(file.path().stem().string() + "/" + node.value("name", ""));
      if (const auto children = node.find("children"); children != node.end())
        for (const nlohmann::json& child : *children) open.push_back(&child);
    }
  }
  std::sort(submit.begin(), submit.end());
  EXPECT_EQ(submit, (std::vector<std::string>{"Complete/Next", "Fail/Retry", "Main/Mask"}));
}

}  // namespace
}  // namespace Quorvel::Testing

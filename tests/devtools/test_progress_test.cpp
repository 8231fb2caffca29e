/*
 * Drives the TestProgress component with scripted input, one engine step at a time. Its two inputs
 * take different paths: the A and D keys send growth changes over the message bus, while a swipe
 * changes the component's own Progress and the runner's body directly. The fixture's listener
 * records what crosses the bus, which lets the tests tell the two apart.
 */
#include "devtools/test_progress.h"

#include <gtest/gtest.h>

#include "core/message/message_manager.h"
#include "flow/enums.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/mesh_renderer.h"
#include "support/test_engine.h"

namespace Quorvel::Devtools {
namespace {

using Platform::GameObject;
using Platform::KeyCode;
using Platform::Log::Capture;
using Platform::Log::Level;

class TestProgressTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Message::MessageManager::Instance().Clear();
    EngineTest::SetUp();
    // Registered after the bus is cleared, or it would be lost at once. It captures this, so
    // TearDown has to clear the bus before the fixture is destroyed.
    Message::MessageManager::Instance().RegisterListener(
        static_cast<int>(Enum::MessageType::GetItem),
        Message::MsgDeletege::From(
            [this](const Message::Msg& m) { sent.push_back(m.Data().As<int>()); }));
  }
  void TearDown() override {
    EngineTest::TearDown();
    Message::MessageManager::Instance().Clear();
  }
  // A runner whose skin shows the body's swim offset.
  Behaviour::LevelBehaviour& Runner() {
    GameObject& runner = scene().CreateObject("Runner");
    runner.SetTag("Player");
    GameObject& skin = scene().CreateObject("Skin", &runner.transform());
    // The test keeps a share of the material so that it can read back the value the body writes to
    // the skin.
    material = std::make_shared<Platform::Material>("Body");
    material->SetFloat("_ChangeOffset", 0);
    skin.AddComponent<Platform::SkinnedMeshRenderer>().SetSharedMaterial(material);
    auto& body = runner.AddComponent<Behaviour::LevelBehaviour>();
    body.Lins.emplace_back(&skin);
    return body;
  }
  TestProgress& Harness() { return scene().CreateObject("Harness").AddComponent<TestProgress>(); }
  Platform::ScriptedInput& In() { return *Platform::Input::Current().scripted(); }
  void Frame() { engine().StepFixed(); }
  // Press, move and lift each get a frame of their own; without a step between them the harness
  // would not see them as separate stages. Only x changes, so the sign of to - from gives the
  // direction.
  void Swipe(float from, float to) {
    In().Press({from, 400});
    Frame();
    In().Move({to, 400});
    Frame();
    In().Lift();
    Frame();
  }

  std::vector<int> sent;
  std::shared_ptr<Platform::Material> material;
};

TEST_F(TestProgressTest, KeysSendGrowthChangesEvenWithoutARunner) {
  TestProgress& harness = Harness();
  EXPECT_FALSE(harness.behaviour);
  for (int i = 0; i < 3; ++i) {
    In().Hold(KeyCode::A);
    Frame();
    In().Release(KeyCode::A);
    Frame();
  }
  In().Hold(KeyCode::D);
  Frame();
  Frame();  // held, not pressed again
  // Each press of A sends -10 and the press of D sends 10. The second frame with D held adds
  // nothing.
  EXPECT_EQ(sent, (std::vector<int>{-10, -10, -10, 10}));
  Swipe(300, 200);  // no runner: the pointer is ignored
  EXPECT_EQ(harness.Progress, 0);
}

// The harness has A and D to itself: while it is loaded they do not steer, the arrows still do.
TEST_F(TestProgressTest, WhileLoadedTheLettersDoNotSteer) {
  const Platform::Input& input = Platform::Input::Current();
  // Reads the steering while the key is down, then releases it and steps once more so that the
  // next key starts from rest.
  auto steerWith = [&](KeyCode key) {
    In().Hold(key);
    Frame();
    const float steer = input.steer();
    In().Release(key);
    Frame();
    return steer;
  };
  EXPECT_EQ(steerWith(KeyCode::D), 1.0f) << "no harness yet";
  TestProgress& harness = Harness();
  Frame();
  EXPECT_EQ(steerWith(KeyCode::D), 0.0f);
  EXPECT_EQ(steerWith(KeyCode::A), 0.0f);
  EXPECT_EQ(steerWith(KeyCode::Right), 1.0f);
  scene().Destroy(harness.gameObject());
  // The letters are checked only after a frame has run, so that the removal has taken effect.
  Frame();
  EXPECT_EQ(steerWith(KeyCode::A), -1.0f) << "the letters steer again once it is gone";
}

TEST_F(TestProgressTest, OneSwipeStepsTheBodyOnceAndNeverThroughTheBus) {
  Runner();
  TestProgress& harness = Harness();
  Capture log;
  Swipe(300, 200);
  EXPECT_GE(log.Count(Level::Info, "我进来了"), 1u);
  EXPECT_EQ(log.Count(Level::Info, "左滑"), 1u);
  EXPECT_EQ(harness.Progress, -10);
  Swipe(300, 200);
  EXPECT_EQ(harness.Progress, -20);
  // Gives the skin time to reach its new value, as the material is read only after these frames.
  engine().StepFrames(20);
  EXPECT_FLOAT_EQ(material->GetFloat("_ChangeOffset"), 0.1f);  // the body of growth -20
  // This swipe covers 300 units where the earlier ones covered 100, yet it is still one step: -20
  // goes to -10.
  Swipe(100, 400);
  EXPECT_EQ(log.Count(Level::Info, "右滑"), 1u);
  EXPECT_EQ(harness.Progress, -10);
  EXPECT_TRUE(sent.empty());
}

TEST_F(TestProgressTest, AStillPressLogsEveryFrameAndTakesNoStep) {
  Runner();
  TestProgress& harness = Harness();
  Capture log;
  In().Press({300, 400});
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(log.Count(Level::Info, "我进来了"), 5u);
  EXPECT_EQ(harness.Progress, 0);
  // Without sideways movement no step is taken, so the flag stays unset through all five frames.
  EXPECT_FALSE(harness.once);
}

}  // namespace
}  // namespace Quorvel::Devtools

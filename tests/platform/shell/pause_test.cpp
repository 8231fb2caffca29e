// The engine's pause: Esc stops the simulation (update and start steps, physics, tasks,
// tweens, the path follower, scaled time) and Esc again resumes it exactly where it stood.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline_path.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/shell/pause_control.h"
#include "platform/tween/tweens.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// Counts its own start and update callbacks, so a test can tell from two plain numbers whether the
// engine ran those steps.
class PauseProbe final : public Component {
  QUORVEL_COMPONENT(PauseProbe)
 public:
  int updates = 0;
  int starts = 0;

 protected:
  void OnStart() override { ++starts; }
  void OnUpdate() override { ++updates; }
};

class PauseTest : public Testing::EngineTest {
 protected:
  // Sets going one thing for each system a pause has to stop: a path follower, a component with
  // callbacks, a tween and a task.
  void SetUp() override {
    EngineTest::SetUp();
    SplinePath& path = GameObject::Create("Path").AddComponent<SplinePath>();
    path.SetPoints({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
    follower = &GameObject::Create("Runner").AddComponent<PathFollower>();
    follower->SetPath(&path);
    follower->speed = 5;
    probe = &GameObject::Create("Probe").AddComponent<PauseProbe>();
    tweened = &GameObject::Create("Tweened").transform();
    // Linear easing makes each step the same size, 10 units over 2 seconds, which lets the test
    // compute the exact gain of one frame.
    Tweens::LocalMove(*tweened, {0, 10, 0}, 2.0f).SetEase(Ease::Linear);
    engine().tasks().Start(*probe, [this] {
      ++taskSteps;
      return true;
    });
  }
  // Holds the key for one step only. The release comes after that step, so the input first sees
  // the key up on the next one; a second tap needs a step in between to count as a new press.
  void TapEscape() {
    Input::Current().scripted()->Hold(KeyCode::Escape);
    engine().StepFixed();
    Input::Current().scripted()->Release(KeyCode::Escape);
  }
  // The defaulted comparison tests floats and the clock for exact equality, so even a tiny drift
  // during a pause makes two snapshots differ.
  struct Snapshot {
    int updates, starts, taskSteps;
    float path, tweenY;
    double time;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() const {
    return {probe->updates,
            probe->starts,
            taskSteps,
            follower->relativePosition(),
            tweened->localPosition().y,
            Time::time()};
  }

  PathFollower* follower = nullptr;
  PauseProbe* probe = nullptr;
  Transform* tweened = nullptr;
  int taskSteps = 0;
};

TEST_F(PauseTest, EscFreezesTheWorldAndEscAgainContinuesItWhereItStood) {
  engine().StepFrames(30);
  const Snapshot before = Take();
  TapEscape();  // the frame that reads Esc is already paused
  ASSERT_TRUE(engine().paused());
  const Snapshot frozen = Take();
  EXPECT_EQ(frozen, before);
  EXPECT_GT(frozen.updates, 0);
  EXPECT_GT(frozen.path, 0.0f);
  EXPECT_GT(frozen.tweenY, 0.0f);

  GameObject::Create("Late").AddComponent<PauseProbe>();
  engine().StepFrames(120);
  EXPECT_EQ(Take(), frozen) << "nothing of the world moves while paused";
  EXPECT_EQ(Time::deltaTime(), 0.0f);

  Input::Current().scripted()->Hold(KeyCode::Escape);
  engine().StepFixed();  // the frame that reads Esc runs again
  Input::Current().scripted()->Release(KeyCode::Escape);
  EXPECT_FALSE(engine().paused());
  const Snapshot resumed = Take();
  EXPECT_EQ(resumed.updates, frozen.updates + 1);
  EXPECT_EQ(resumed.taskSteps, frozen.taskSteps + 1);
  // One step of 1/60 s at speed 5 on a path 100 long adds 5 / 60 / 100 = 0.00083 of its length. A
  // jump that made up for the 120 paused frames would be far outside the tolerance.
  EXPECT_NEAR(resumed.path, frozen.path + 5.0f / 60.0f / 100.0f, 1e-5f);
  EXPECT_NEAR(resumed.tweenY, frozen.tweenY + 10.0f / 120.0f, 1e-4f);
}

TEST_F(PauseTest, ThePadsStartButtonPausesAndResumesAsEscDoes) {
  engine().StepFrames(5);
  // The value is the state expected after each press: paused after the first, running after the
  // second. The step after the release lets the input notice it before the next Hold.
  for (bool paused : {true, false}) {
    Input::Current().scripted()->Hold(KeyCode::PadStart);
    engine().StepFrames(3);  // held: one toggle, not one per frame
    Input::Current().scripted()->Release(KeyCode::PadStart);
    engine().StepFixed();
    EXPECT_EQ(engine().paused(), paused);
  }
}

TEST_F(PauseTest, LosingTheFocusPausesAndQuitAsksTheEngineToStop) {
  PauseControl& control = engine().Get<PauseControl>();
  // No frame is stepped in this test, so each call has to take effect before it returns.
  control.FocusLost();
  EXPECT_TRUE(engine().paused());
  control.Resume();
  EXPECT_FALSE(engine().paused());
  control.Quit();
  EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
}  // namespace Quorvel::Platform

/*
 * Exercises animators through whole engine frames: parameters choose the state, the state's clip
 * moves the objects, and clip events reach a component on the animated object. The fixture writes
 * a controller as JSON into a scratch asset directory, restarts the engine on it and builds a
 * small hierarchy whose names match the clip paths. A test then sets parameters, steps frames and
 * reads back the state, transforms or event counts. The frame counts rest on steps of 1/60 s, so
 * 30 of them make one pass of a 0.5 s clip.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// Answers the runner's clip events, counting them.
class EventCounter : public Component {
  QUORVEL_COMPONENT(EventCounter)
 public:
  // Returning true says the event was answered. The comma expressions raise the counter first and
  // then yield true; any other name is refused with false.
  bool ReceiveEvent(std::string_view name) override {
    if (name == "TurnRotate") return ++turns, true;
    if (name == "IsDefeatEnd") return ++defeatEnds, true;
    return false;
  }
  int turns = 0;
  int defeatEnds = 0;
};

// Curve paths start at the object carrying the animator: "Body/Leg" is the grandchild and "" the
// object itself. Rotation keys are in degrees. Idle and Fly have no clip, Defeat has no way out,
// and Spin leaves by exit time alone. Changing a length, key or event time here changes the frame
// counts the tests below rely on.
constexpr const char* kRunner = R"({
  "kind": "animator",
  "parameters": { "Walk": "bool", "Fly": "bool", "Defeat": "trigger", "Spin": "trigger" },
  "clips": {
    "Walk": { "length": 0.5, "loop": true,
              "curves": [ { "path": "Body/Leg", "property": "rotation",
                            "keys": [[0, 30, 0, 0], [0.25, -30, 0, 0], [0.5, 30, 0, 0]] },
                          { "path": "Body", "property": "position",
                            "keys": [[0, 0, 0, 0], [0.25, 0, 0.2, 0], [0.5, 0, 0, 0]] } ],
              "events": [ { "time": 0.25, "name": "TurnRotate" } ] },
    "Defeat": { "length": 0.5,
                "curves": [ { "path": "", "property": "scale", "keys": [[0, 1, 1, 1], [0.5, 1, 0.5, 1]] } ],
                "events": [ { "time": 0.5, "name": "IsDefeatEnd" } ] },
    "Spin": { "length": 0.2 }
  },
  "states": { "Idle": {}, "Walk": { "clip": "Walk" }, "Fly": {}, "Defeat": { "clip": "Defeat" },
              "Spin": { "clip": "Spin" } },
  "defaultState": "Idle",
  "transitions": [
    { "from": "Any", "to": "Defeat", "conditions": [ { "param": "Defeat" } ] },
    { "from": "Idle", "to": "Walk", "conditions": [ { "param": "Walk", "is": true } ] },
    { "from": "Walk", "to": "Idle", "conditions": [ { "param": "Walk", "is": false } ] },
    { "from": "Walk", "to": "Spin", "conditions": [ { "param": "Spin" } ] },
    { "from": "Idle", "to": "Spin", "conditions": [ { "param": "Spin" } ] },
    { "from": "Spin", "to": "Idle", "exitTime": 1.0 },
    { "from": "Idle", "to": "Fly", "conditions": [ { "param": "Fly", "is": true },
                                                   { "param": "Walk", "is": false } ] }
  ]
})";

class AnimatorTest : public Testing::EngineTest {
 protected:
  // The controller file is written before it is loaded by name, and the objects are created only
  // after the restart, so that they belong to the engine being stepped. Body under Runner and Leg
  // under Body give the paths the clips use.
  void SetUp() override {
    std::ofstream(dir_.path() / "Runner.json") << kRunner;
    RestartWith(dir_.path());
    runner_ = &GameObject::Create("Runner");
    body_ = &GameObject::Create("Body");
    leg_ = &GameObject::Create("Leg");
    body_->transform().SetParent(&runner_->transform());
    leg_->transform().SetParent(&body_->transform());
    counter_ = &runner_->AddComponent<EventCounter>();
    animator_ = &runner_->AddComponent<Animator>();
    animator_->SetController(assets().Load<AnimatorController>("Runner"));
  }

  Testing::TempDir dir_;
  // These pointers own nothing. Once a test destroys the runner through the scene, the runner,
  // counter and animator pointers must not be used again.
  GameObject* runner_ = nullptr;
  GameObject* body_ = nullptr;
  GameObject* leg_ = nullptr;
  EventCounter* counter_ = nullptr;
  Animator* animator_ = nullptr;
};

TEST_F(AnimatorTest, BoolParametersDriveTransitionsBothWays) {
  EXPECT_TRUE(animator_->IsInState("Idle"));
  animator_->SetBool("Walk", true);
  engine().StepFixed();
  EXPECT_TRUE(animator_->IsInState("Walk"));
  engine().StepFrames(10);
  EXPECT_TRUE(animator_->IsInState("Walk"));
  // Both values change before one step, so the way from Walk through Idle to Fly is already open,
  // yet it takes two steps.
  animator_->SetBool("Walk", false);
  animator_->SetBool("Fly", true);
  engine().StepFixed();
  EXPECT_TRUE(animator_->IsInState("Idle"));  // one transition per frame
  engine().StepFixed();
  EXPECT_TRUE(animator_->IsInState("Fly"));  // both conditions of the next one hold
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheOneTransitionThatTakesIt) {
  animator_->SetTrigger("Spin");
  EXPECT_TRUE(animator_->IsTriggerSet("Spin"));
  engine().StepFixed();
  EXPECT_TRUE(animator_->IsInState("Spin"));
  EXPECT_FALSE(animator_->IsTriggerSet("Spin"));
  // 0.2 s is 12 steps of 1/60 s; the 13th leaves room for the exit to be taken.
  engine().StepFrames(13);  // the 0.2 s clip ends, exit time takes it back to Idle
  EXPECT_TRUE(animator_->IsInState("Idle"));
  engine().StepFrames(5);
  EXPECT_TRUE(animator_->IsInState("Idle"));  // not taken a second time

  // A trigger no transition can take stays set until reset.
  animator_->SetBool("Fly", true);
  // Fly's only way out is the Any transition to Defeat, so nothing here can use up the Spin
  // trigger.
  engine().StepFixed();
  ASSERT_TRUE(animator_->IsInState("Fly"));
  animator_->SetTrigger("Spin");
  engine().StepFrames(3);
  EXPECT_TRUE(animator_->IsTriggerSet("Spin"));
  animator_->ResetTrigger("Spin");
  EXPECT_FALSE(animator_->IsTriggerSet("Spin"));
}

TEST_F(AnimatorTest, ClipEventCallsTheNamedMethodOncePerPass) {
  animator_->SetBool("Walk", true);
  // The extra step enters Walk. The event at 0.25 s is then passed at 0.25, 0.75 and 1.25 s, and
  // 30 more steps take in the one at 1.75 s.
  engine().StepFrames(1 + 30 * 3);  // three passes of the 0.5 s loop
  EXPECT_EQ(counter_->turns, 3);
  EXPECT_EQ(counter_->defeatEnds, 0);
  engine().StepFrames(30);
  EXPECT_EQ(counter_->turns, 4);
}

TEST_F(AnimatorTest, NonLoopingClipEventFiresOnceAtItsEnd) {
  animator_->SetTrigger("Defeat");
  // One second is twice the clip's length. The event lies exactly on the clip's end and must still
  // fire, but not again while the clip holds its last key, a y scale of 0.5.
  engine().StepFrames(60);
  EXPECT_TRUE(animator_->IsInState("Defeat"));
  EXPECT_EQ(counter_->defeatEnds, 1);
  EXPECT_NEAR(runner_->transform().localScale().y, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, ClipsKeyNamedChildren) {
  animator_->SetBool("Walk", true);
  engine().StepFixed();     // enters Walk; the clip runs from this frame on
  engine().StepFrames(14);  // a quarter second into the clip
  EXPECT_NEAR(body_->transform().localPosition().y, 0.2f, 1e-4f);
  const glm::vec3 angles = leg_->transform().localEulerAngles();
  // Angles are read back from 0 to 360, so -30 appears as 330.
  EXPECT_NEAR(angles.x, 330.0f, 0.05f);  // -30 degrees
}

TEST_F(AnimatorTest, FrozenByTimeScaleAndUnknownNamesWarn) {
  // With a time scale of 0 the 60 steps pass no clip time, so the event at 0.25 s is never
  // reached.
  engine().clock().SetTimeScale(0);
  animator_->SetBool("Walk", true);
  engine().StepFrames(60);
  EXPECT_EQ(counter_->turns, 0);
  Log::Capture log;
  // Wrong names and wrong kinds of parameter are reported as warnings, and the calls return
  // normally.
  animator_->SetBool("Swim", true);
  animator_->SetTrigger("Walk");  // a bool, not a trigger
  EXPECT_EQ(log.Count(Log::Level::Warning, "Swim"), 1u);
  EXPECT_EQ(log.Count(Log::Level::Warning, "trigger parameter 'Walk'"), 1u);
}

TEST_F(AnimatorTest, DestroyedAnimatorLeavesTheSystem) {
  auto& system = engine().Get<AnimatorSystem>();
  EXPECT_EQ(system.count(), 1u);
  // Switching the object off must take its animator out at once: no frame is stepped before the
  // count is read. After the destruction further down, two frames pass first.
  runner_->SetActive(false);
  EXPECT_EQ(system.count(), 0u);
  runner_->SetActive(true);
  scene().Destroy(*runner_);
  engine().StepFrames(2);
  EXPECT_EQ(system.count(), 0u);
}

TEST_F(AnimatorTest, HeadlessEnginesLeaveVisualOnlyAnimatorsUnstepped) {
  std::ofstream(dir_.path() / "Spin.json") << R"({"kind": "animator", "parameters": {},
    "clips": {"Spin": {"length": 1, "loop": true, "curves": [{"path": "", "property": "position",
              "keys": [[0, 0, 0, 0], [1, 0, 4, 0]]}]}},
    "states": {"Spin": {"clip": "Spin"}}, "defaultState": "Spin", "transitions": []})";
  auto& system = engine().Get<AnimatorSystem>();
  GameObject& coin = GameObject::Create("Coin");
  // The coin stays inactive until the flag and the controller are set, so its animator is first
  // switched on with both in place.
  coin.SetActive(false);
  auto& spin = coin.AddComponent<Animator>();
  spin.visualOnly = true;
  spin.SetController(assets().Load<AnimatorController>("Spin"));
  coin.SetActive(true);
  EXPECT_EQ(system.count(), 1u) << "only the runner's";
  engine().StepFrames(30);
  // Had it been sampled, half a second of the clip would have put y at 2.
  EXPECT_EQ(coin.transform().localPosition(), glm::vec3(0)) << "not sampled";

  // Clip events may drive the game: a visual-only animator with events is stepped anyway,
  // and once only however often it is switched on or given a controller.
  animator_->visualOnly = true;
  animator_->SetController(assets().Load<AnimatorController>("Runner"));
  // After the second controller the runner is switched off and on, giving several chances to be
  // entered twice; the count must stay at 1.
  runner_->SetActive(false);
  runner_->SetActive(true);
  EXPECT_EQ(system.count(), 1u);
  animator_->SetBool("Walk", true);
  engine().StepFrames(30);  // one pass of the walk clip: one event
  // An animator stepped twice a frame would cover a full second here and count two events.
  EXPECT_EQ(counter_->turns, 1);

  spin.visualOnly = false;
  // The object is switched off and on after the flag is cleared, and only then is its animator
  // expected in the system.
  coin.SetActive(false);
  coin.SetActive(true);
  EXPECT_EQ(system.count(), 2u);
  engine().StepFrames(15);
  // A quarter second of the clip gives a y of about 1, well above the bound.
  EXPECT_GT(coin.transform().localPosition().y, 0.5f);
}

TEST_F(AnimatorTest, MalformedControllerNamesThePlace) {
  std::ofstream(dir_.path() / "Bad.json") << R"({"kind": "animator",
    "parameters": {"Walk": "bool"}, "states": {"Idle": {}}, "defaultState": "Idle",
    "transitions": [ {"from": "Idle", "to": "Idle", "conditions": [{"param": "Run", "is": true}]} ]})";
  try {
    // The condition names "Run", while only "Walk" is declared. The error must give the JSON path
    // of that value, with indices counted from 0.
    assets().Load<AnimatorController>("Bad");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_EQ(e.jsonPath(), "/transitions/0/conditions/0/param");
  }
}

}  // namespace
}  // namespace Quorvel::Platform

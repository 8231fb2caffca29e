/*
 * Steps an engine a known number of frames and checks what running tweens have written to
 * transforms, materials and components by then. The frame counts rest on a fixed step of 1/60 s,
 * so 0.2 s is 12 frames and 0.5 s is 30. Tweens start through the factory calls, the engine's
 * steps advance them, and the returned handle or the manager's active count shows whether they
 * still run. The later tests cover what ends a tween early, the order of writes, the reuse of
 * slots, and errors raised inside completion actions.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "platform/log/assert.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/euler.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween_manager.h"
#include "platform/tween/tweens.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class TweenTest : public Testing::EngineTest {
 protected:
  // Creates the object on first use and returns the same one afterwards. The pointer is not
  // cleared when the scene destroys the object, so a test that does so must not call this or
  // transform() again unless it first resets object_.
  GameObject& object() {
    if (!object_) object_ = &GameObject::Create("Target");
    return *object_;
  }
  Transform& transform() { return object().transform(); }
  TweenManager& tweens() { return engine().Get<TweenManager>(); }

  GameObject* object_ = nullptr;
};

// After 11 of 12 linear steps y is 2 * 11 / 12, about 1.833. The twelfth step must land on 2
// exactly, run the action and drop the tween from the active count, all in that same frame.
TEST_F(TweenTest, ReachesItsEndInTheTwelfthFrameOfAFifthOfASecond) {
  int completions = 0;
  Tweens::LocalMove(transform(), {0, 2, 0}, 0.2f).SetEase(Ease::Linear).OnComplete([&] {
    ++completions;
  });
  engine().StepFrames(11);
  EXPECT_LT(transform().localPosition().y, 2.0f);
  EXPECT_NEAR(transform().localPosition().y, 2.0f * 11 / 12, 1e-4f);
  EXPECT_EQ(completions, 0);
  engine().StepFixed();
  EXPECT_FLOAT_EQ(transform().localPosition().y, 2.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

// The tween runs from the 0 set after its creation, so halfway through its second the scale is 1.
// A start value of 1 taken at creation would give 1.5 here.
TEST_F(TweenTest, StartValueIsReadWhenTheTweenStarts) {
  Tween t = Tweens::Scale(transform(), 2.0f, 1.0f).SetEase(Ease::Linear);
  transform().SetLocalScale(glm::vec3(0.0f));  // same frame, before the tween's first step
  engine().StepFrames(30);
  EXPECT_NEAR(transform().localScale().x, 1.0f, 1e-4f);
  EXPECT_TRUE(t.IsActive());
}

// The 30 frozen frames must count for nothing: once the scale is back at 1, the tween still needs
// its full 12 frames.
TEST_F(TweenTest, TimeScaleZeroFreezesTweens) {
  Tweens::LocalMove(transform(), {1, 0, 0}, 0.2f);
  engine().clock().SetTimeScale(0);
  engine().StepFrames(30);
  EXPECT_FLOAT_EQ(transform().localPosition().x, 0.0f);
  engine().clock().SetTimeScale(1);
  engine().StepFrames(12);
  EXPECT_FLOAT_EQ(transform().localPosition().x, 1.0f);
}

TEST_F(TweenTest, EasingCurves) {
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
  EXPECT_GT(Evaluate(Ease::OutQuad, 0.25f), 0.25f);  // ease-out runs ahead early on
  // Whatever a curve does in between, it has to begin at 0 and end at 1, or a tween would jump at
  // its start or miss its target.
  for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::OutBack, Ease::InOutSine}) {
    EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f);
  }
}

TEST_F(TweenTest, OutBackOvershootsThenSettles) {
  transform().SetLocalScale(glm::vec3(0.9f));
  Tweens::Scale(transform(), 1.0f, 0.2f).SetEase(Ease::OutBack);
  // The peak is sampled every frame because the end value alone can't show an overshoot. The scale
  // travels 0.1, from 0.9 to 1, so a peak above 1.005 is more than 5% of the way too far.
  float peak = 0;
  for (int frame = 0; frame < 12; ++frame) {
    engine().StepFixed();
    peak = std::max(peak, transform().localScale().x);
  }
  EXPECT_GT(peak, 1.005f);
  EXPECT_FLOAT_EQ(transform().localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(transform().localScale().z, 1.0f);
}

// Each leg takes 30 frames, so x is 4 at frame 30, 2 at 45, 0 at 60 and 2 again at 75. A loop
// count of -1 has no end, and turning round does not count as completing.
TEST_F(TweenTest, EndlessYoyoGoesThereAndComesBack) {
  int completions = 0;
  Tween t = Tweens::LocalMove(transform(), {4, 0, 0}, 0.5f)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Yoyo)
                .OnComplete([&] { ++completions; });
  engine().StepFrames(30);  // out
  EXPECT_NEAR(transform().localPosition().x, 4.0f, 1e-3f);
  engine().StepFrames(15);  // halfway back
  EXPECT_NEAR(transform().localPosition().x, 2.0f, 1e-3f);
  engine().StepFrames(15);  // home
  EXPECT_NEAR(transform().localPosition().x, 0.0f, 1e-3f);
  engine().StepFrames(15);  // and out again
  EXPECT_NEAR(transform().localPosition().x, 2.0f, 1e-3f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(completions, 0);
}

// Without a loop type the value starts over each time: frame 45 is halfway through the second
// loop, at 0.5. The last loop stays at the end value, and the action runs once for the whole
// tween, not once per loop.
TEST_F(TweenTest, RestartLoopsJumpBackAndCompleteAfterTheCount) {
  int completions = 0;
  Tween t = Tweens::LocalMove(transform(), {1, 0, 0}, 0.5f)
                .SetEase(Ease::Linear)
                .SetLoops(2)
                .OnComplete([&] { ++completions; });
  engine().StepFrames(45);  // 1.5 loops
  EXPECT_NEAR(transform().localPosition().x, 0.5f, 1e-3f);
  engine().StepFrames(15);
  EXPECT_FLOAT_EQ(transform().localPosition().x, 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillWithoutCompletingStopsWhereItIs) {
  int completions = 0;
  Tween t = Tweens::LocalMove(transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
    ++completions;
  });
  engine().StepFrames(30);
  t.Kill();
  // Read after the kill, so the 60 further frames are compared with the place where the tween
  // stopped: 30 of 60 frames, or 0.5.
  const float x = transform().localPosition().x;
  engine().StepFrames(60);
  EXPECT_NEAR(x, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(transform().localPosition().x, x);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(t.IsActive());
  t.Kill(true);  // a dead handle does nothing
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndRunsTheActionOnce) {
  // The board blink: an endless yo-yo to black whose action tweens to white.
  auto material = std::make_shared<Material>("Unlit");
  material->SetColor(glm::vec4(1.0f));
  int completions = 0;
  Tween blink = Tweens::MaterialColor(material, "_Color", {0, 0, 0, 1}, 0.2f)
                    .SetLoops(-1, LoopType::Yoyo)
                    .OnComplete([&completions, material] {
                      // This runs inside Kill(true), so starting a new tween from there has to
                      // work.
                      ++completions;
                      Tweens::MaterialColor(material, "_Color", glm::vec4(1.0f), 0.2f);
                    });
  engine().StepFrames(5);
  // Even an endless yo-yo has an end to jump to: its target colour, whichever leg it is on.
  blink.Kill(true);
  EXPECT_EQ(material->color(), glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(completions, 1);
  // The handle is dead by now, so a second kill neither runs the action again nor disturbs the
  // tween to white that the first one started.
  blink.Kill(true);
  EXPECT_EQ(completions, 1);
  engine().StepFrames(12);
  EXPECT_EQ(material->color(), glm::vec4(1.0f));
}

TEST_F(TweenTest, DestroyedTargetKillsTheTweenQuietly) {
  int completions = 0;
  Tween t = Tweens::LocalMove(transform(), {1, 0, 0}, 0.2f).OnComplete([&] { ++completions; });
  float seen = 0;
  // A value tween has only a callback and no target of its own. The last argument names an owner,
  // whose destruction ends the tween; `seen` therefore stays below 1, though the frames that
  // follow would have finished it.
  Tweens::Value(
      0, 1, 0.2f, [&](float v) { seen = v; }, &transform());
  engine().StepFrames(3);
  scene().Destroy(object());
  engine().StepFrames(20);  // ASan would catch any write to the freed transform
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completions, 0);
  EXPECT_LT(seen, 1.0f);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

// From 170 to -170 is 20 degrees by way of 180, but 340 by way of 0. The end reads back as 190,
// the same angle as -170.
TEST_F(TweenTest, LocalRotationTakesTheShortestArc) {
  transform().SetLocalEulerAngles({0, 170, 0});
  Tweens::LocalRotateEuler(transform(), {0, -170, 0}, 0.2f).SetEase(Ease::Linear);
  engine().StepFrames(6);
  // Halfway along the short way round is 180 degrees, not 0.
  EXPECT_NEAR(transform().localEulerAngles().y, 180.0f, 0.05f);
  engine().StepFrames(6);
  EXPECT_NEAR(transform().localEulerAngles().y, 190.0f, 0.05f);
}

TEST_F(TweenTest, WorldPositionUnderAMovedParent) {
  GameObject& parent = GameObject::Create("Parent");
  parent.transform().SetPosition({10, 0, 0});
  transform().SetParent(&parent.transform(), false);
  // The target is in world space: under a parent at x = 10, reaching world x = 0 means a local x
  // of -10.
  Tweens::Move(transform(), {0, 0, 5}, 0.1f);
  engine().StepFrames(6);
  EXPECT_NEAR(glm::distance(transform().position(), glm::vec3(0, 0, 5)), 0.0f, 1e-4f);
  EXPECT_NEAR(transform().localPosition().x, -10.0f, 1e-4f);
}

TEST_F(TweenTest, MaterialFloatAndMissingProperty) {
  auto material = std::make_shared<Material>("Body");
  material->SetFloat("_ChangeOffset", 0.0f);
  Tweens::MaterialFloat(material, "_ChangeOffset", 0.5f, 0.2f);
  engine().StepFrames(12);
  EXPECT_FLOAT_EQ(material->GetFloat("_ChangeOffset"), 0.5f);
  // A missing property, or one of another type, throws when the tween is made and not later in a
  // frame.
  EXPECT_THROW(Tweens::MaterialFloat(material, "_Missing", 1.0f, 0.2f), std::out_of_range);
  EXPECT_THROW(Tweens::MaterialColor(material, "_ChangeOffset", {}, 0.2f), std::out_of_range);
}

// A widget-like component plugging in its own property.
class Gauge : public Component {
  QUORVEL_COMPONENT(Gauge)
 public:
  float fill() const { return fill_; }
  void SetFill(float f) { fill_ = f; }

 private:
  float fill_ = 0;
};

TEST_F(TweenTest, ComponentPropertyThroughGetterAndSetter) {
  Gauge& gauge = object().AddComponent<Gauge>();
  gauge.SetFill(0.2f);
  // The getter supplies the start value and the setter takes each step, so halfway from 0.2 to 1
  // is 0.6.
  Tweens::Property<&Gauge::fill, &Gauge::SetFill>(gauge, 1.0f, 0.2f).SetEase(Ease::Linear);
  engine().StepFrames(6);
  EXPECT_NEAR(gauge.fill(), 0.6f, 1e-4f);
  // Only the component goes while its object stays, so the tween has to follow the component's
  // life and not the object's.
  scene().Destroy(gauge);
  engine().StepFrames(10);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

// An endless blink on a renderer's own material, with no owner named: once the renderer's
// object is gone the tween is the material's last holder, and it must end rather than run on
// unseen for the rest of the process. A material someone else still holds keeps its tween.
TEST_F(TweenTest, MaterialTweenEndsWhenItAloneHoldsItsMaterial) {
  auto& renderer = object().AddComponent<MeshRenderer>();
  auto shared = std::make_shared<Material>("Standard");
  shared->SetColor(Material::kMainColor, glm::vec4(1));
  renderer.SetSharedMaterial(shared);
  // This is the renderer's own material, not `shared`, so after the object is destroyed nothing
  // but the tween holds it. The next tween's material is still held by the local `shared`.
  Tween own = Tweens::MaterialColor(renderer.material(), Material::kMainColor, {0, 0, 0, 1}, 0.2f)
                  .SetLoops(-1, LoopType::Yoyo);
  Tween kept = Tweens::MaterialColor(shared, Material::kMainColor, {0, 0, 0, 1}, 0.2f).SetLoops(-1);
  engine().StepFrames(5);
  ASSERT_TRUE(own.IsActive());
  scene().Destroy(object());
  object_ = nullptr;
  engine().StepFrames(2);
  EXPECT_FALSE(own.IsActive());
  EXPECT_TRUE(kept.IsActive());
  EXPECT_EQ(tweens().activeCount(), 1u);
}

// Parking a tree for reuse ends the tweens of everything in it (objects, transforms and
// components), silently, and leaves those of other objects running.
TEST_F(TweenTest, KillOwnedByTreeEndsTheTweensOfATreeOnly) {
  GameObject& child = GameObject::Create("Child");
  child.transform().SetParent(&transform(), false);
  Gauge& gauge = child.AddComponent<Gauge>();
  GameObject& outside = GameObject::Create("Outside");
  int completions = 0;
  auto count = [&] { ++completions; };
  // One tween for each kind of owner: the root's transform, a child's transform, a component and a
  // game object named as owner.
  std::vector<Tween> inTree = {
      Tweens::Scale(transform(), 2.0f, 0.5f).SetLoops(-1).OnComplete(count),
      Tweens::LocalMove(child.transform(), {1, 0, 0}, 0.5f).OnComplete(count),
      Tweens::Property<&Gauge::fill, &Gauge::SetFill>(gauge, 1.0f, 0.5f).OnComplete(count),
      Tweens::Value(
          0, 1, 0.5f, [](float) {}, &child)
          .OnComplete(count)};
  Tween other = Tweens::Scale(outside.transform(), 2.0f, 0.5f).SetLoops(-1);
  engine().StepFrames(2);
  tweens().KillOwnedByTree(object());
  for (const Tween& t : inTree) EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(other.IsActive());
  // Long enough for any 0.5 s tween that survived the kill to finish and be counted.
  engine().StepFrames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens().activeCount(), 1u);
}

// Both tweens write x each frame and the later one writes last, so it wins until it ends at frame
// 12. The first then writes alone and reaches 1 at frame 30.
TEST_F(TweenTest, LaterTweenOfTheSameValueWinsAndPoolIsReused) {
  Tweens::LocalMove(transform(), {1, 0, 0}, 0.5f);
  Tweens::LocalMove(transform(), {-1, 0, 0}, 0.2f);
  engine().StepFrames(12);
  EXPECT_FLOAT_EQ(transform().localPosition().x, -1.0f);
  engine().StepFrames(30);
  EXPECT_FLOAT_EQ(transform().localPosition().x, 1.0f);  // the longer one ends last
  const std::size_t pool = tweens().poolSize();
  // Each of these tweens lasts three frames and one starts every frame, so a few overlap. An
  // unchanged pool size over 100 starts means finished slots are taken again.
  for (int frame = 0; frame < 100; ++frame) {
    Tweens::LocalMove(transform(), {0, 0, 1}, 0.05f);
    engine().StepFixed();
  }
  EXPECT_EQ(tweens().poolSize(), pool);
}

// Tweens killed between frames leave the list at the next step; those still running keep
// their order, so the later of two on one value still wins.
TEST_F(TweenTest, TweensKilledBetweenFramesGiveTheirSlotsBackAndTheRestKeepTheirOrder) {
  Tween first = Tweens::LocalMove(transform(), {1, 0, 0}, 1000.0f);
  Tween doomed = Tweens::LocalMove(transform(), {0, 5, 0}, 1000.0f);
  Tweens::LocalMove(transform(), {-1, 0, 0}, 1000.0f);
  engine().StepFixed();
  const std::size_t pool = tweens().poolSize();
  // Three times as many rounds as the pool has slots, so a slot lost per round would force the
  // pool to grow. A kill lowers the active count at once, but the slot comes back only with the
  // next step, hence the step before each new start.
  for (int round = 0; round < 3 * static_cast<int>(pool); ++round) {
    doomed.Kill();
    EXPECT_EQ(tweens().activeCount(), 2u);
    engine().StepFixed();
    doomed = Tweens::LocalMove(transform(), {0, 5, 0}, 1000.0f);
  }
  EXPECT_EQ(tweens().poolSize(), pool);
  EXPECT_TRUE(first.IsActive());
  // The two x tweens pull in opposite directions, so the sign tells which wrote last. Filling the
  // killed tween's place by moving the last one into it would not break this alone, but letting
  // `first` run after the other would.
  EXPECT_LT(transform().localPosition().x, 0.0f);  // the last started of the x tweens wins
}

TEST_F(TweenTest, ErrorInACompletionActionIsLoggedAndTheFrameGoesOn) {
  Log::Capture log;
  Tweens::LocalMove(transform(), {1, 0, 0}, 0.1f).OnComplete([] {
    throw std::runtime_error("boom");
  });
  // Still has most of its 30 frames to go when the other tween's action throws, so it shows that
  // one failing action does not stop the rest.
  Tween other = Tweens::Scale(transform(), 3.0f, 0.5f);
  engine().StepFrames(6);
  EXPECT_TRUE(log.Contains(Log::Level::Error, "boom"));
  EXPECT_TRUE(other.IsActive());
}

// The frame's phases never nest: a tween action that steps the tweens again is a bug, and a
// checked build stops on it rather than logging it as an action's error.
TEST_F(TweenTest, AdvancingTheTweensFromATweenActionAbortsInACheckedBuild) {
  if (!Log::kAssertsEnabled) GTEST_SKIP() << "checks are compiled out of this build";
  // The threadsafe style runs the test afresh in a new process, so the child does not inherit a
  // fork of a process that may have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Tweens::LocalMove(transform(), {1, 0, 0}, 0.05f).OnComplete([this] {
          // The tween completes on its third frame, so this call arrives while the manager is
          // still inside its own step.
          tweens().Advance(0.1f);
        });
        engine().StepFrames(6);
      },
      ::testing::KilledBySignal(SIGABRT), "tweens advanced from inside a tween step");
}

}  // namespace
}  // namespace Quorvel::Platform

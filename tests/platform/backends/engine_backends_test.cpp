/*
 * Checks that an engine works through exactly the back ends handed to it. Test doubles are put
 * into a headless set, the engine takes the set over, and after one step each double is asked what
 * reached it. The other tests take one back end away at a time and expect construction to fail
 * with the system's name, and run a busy headless scene to show that SDL is never initialised. The
 * physics double forwards to Bullet, so its counts come with real hits.
 */
#include "platform/backends/engine_backends.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio_system.h"
#include "platform/haptics/haptics.h"
#include "platform/haptics/recording_haptics.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/bullet_physics.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/shell/backend_sets.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// Bullet, counting what the physics world asks of it.
class CountingPhysics final : public PhysicsBackend {
 public:
  // The counter rises per volume made, so one collider in the scene must give exactly one.
  std::unique_ptr<PhysicsVolume> MakeVolume(Collider& c) override {
    ++volumes;
    return bullet_->MakeVolume(c);
  }
  void Insert(PhysicsVolume& v, const VolumePlacement& p, const VolumeRole& r) override {
    bullet_->Insert(v, p, r);
  }
  void Remove(PhysicsVolume& v) override { bullet_->Remove(v); }
  void Move(PhysicsVolume& v, const VolumePlacement& p) override { bullet_->Move(v, p); }
  void FindContacts() override {
    ++searches;
    bullet_->FindContacts();
  }
  const std::vector<VolumeContact>& contacts() const override { return bullet_->contacts(); }
  std::optional<VolumeRayHit> RayCast(const glm::vec3& from, const glm::vec3& to) const override {
    ++rays;
    return bullet_->RayCast(from, to);
  }
  void OptimizeBroadphase() override { bullet_->OptimizeBroadphase(); }

  int volumes = 0, searches = 0;
  // Mutable because RayCast is const in the interface yet has to count its calls.
  mutable int rays = 0;

 private:
  std::unique_ptr<PhysicsBackend> bullet_ = MakeBulletPhysics();
};

EngineOptions Options() { return {.assetsDir = Testing::AssetsDir()}; }

std::shared_ptr<const AudioClip> Ding() {
  return std::make_shared<AudioClip>(AudioClip{.name = "Ding", .samples = {0.5f, -0.5f}});
}

TEST(EngineBackendsTest, EverySystemPlaysThroughTheBackEndItWasGiven) {
  EngineBackends set = HeadlessBackends();
  auto render = std::make_unique<NullRenderBackend>();
  auto audio = std::make_unique<RecordingAudioBackend>();
  auto haptics = std::make_unique<RecordingHaptics>();
  auto input = std::make_unique<ScriptedInput>();
  auto physics = std::make_unique<CountingPhysics>();
  // These references are taken before the moves below, which leave the local pointers null. The
  // objects themselves stay at the same address, so the test can still question them while the
  // engine owns them.
  NullRenderBackend& drawn = *render;
  RecordingAudioBackend& heard = *audio;
  RecordingHaptics& felt = *haptics;
  ScriptedInput& finger = *input;
  CountingPhysics& world = *physics;
  set.render = std::move(render);
  set.audio = std::move(audio);
  set.haptics = std::move(haptics);
  set.input = std::move(input);
  set.physics = std::move(physics);
  Engine engine(Options(), std::move(set));

  GameObject& floor = GameObject::Create("Floor");
  // One unit high and centred on the origin, the floor has its top at y = 0.5, in the way of the
  // ray cast down from y = 5.
  floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});
  finger.Press({10, 20});
  engine.Get<AudioSystem>().Play(Ding());
  engine.Get<Haptics>().Pulse(HapticPulse::Success);
  // A single step has to deliver the press and run one contact search and one rendered frame,
  // which is why the counts below are exactly 1.
  engine.StepFixed();

  EXPECT_EQ(drawn.framesRendered(), 1u);
  ASSERT_EQ(heard.played().size(), 1u);
  EXPECT_EQ(heard.played()[0].clip, "Ding");
  EXPECT_EQ(felt.PulseCount(HapticPulse::Success), 1u);
  EXPECT_TRUE(engine.Get<Input>().GetPointerDown());
  EXPECT_EQ(world.volumes, 1);
  EXPECT_EQ(world.searches, 1);
  const auto hit = engine.Get<PhysicsWorld>().Raycast({0, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  // Comparing addresses proves that the hit leads back to this very object.
  EXPECT_EQ(&hit->gameObject(), &floor);
  EXPECT_EQ(world.rays, 1);
}

TEST(EngineBackendsTest, AMissingBackEndStopsTheEngineNamingTheSystem) {
  // Each case removes one back end from an otherwise complete set, so the error can only be about
  // that system.
  const std::pair<const char*, std::function<void(EngineBackends&)>> cases[] = {
      {"renderer", [](EngineBackends& b) { b.render.reset(); }},
      {"audio", [](EngineBackends& b) { b.audio.reset(); }},
      {"haptics", [](EngineBackends& b) { b.haptics.reset(); }},
      {"input", [](EngineBackends& b) { b.input.reset(); }},
      {"physics", [](EngineBackends& b) { b.physics.reset(); }},
  };
  for (const auto& [system, drop] : cases) {
    EngineBackends set = HeadlessBackends();
    drop(set);
    try {
      Engine engine(Options(), std::move(set));
      // Reached only when the constructor did not throw. An exception other than a logic_error is
      // not caught here and fails the test as well.
      ADD_FAILURE() << system << ": the engine started without its back end";
    } catch (const std::logic_error& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith(std::string(system) + ": ")) << e.what();
    }
    // The engine that failed to start is not left behind as the running one.
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr) << system;
  }
}

TEST(EngineBackendsTest, AHeadlessEngineTouchesNoPartOfSdl) {
  SDL_Quit();  // whatever an earlier test in this process started
  {
    // The inner scope destroys the engine before the last check, so SDL use during shutdown would
    // show up too.
    Engine engine(Options(), HeadlessBackends());
    GameObject& camera = GameObject::Create("Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    GameObject::Create("Sun").AddComponent<Light>();
    GameObject& ball = GameObject::Create("Ball");
    ball.AddComponent<MeshRenderer>();
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();
    engine.Get<Input>().scripted()->Press({5, 5});
    engine.Get<AudioSystem>().Play(Ding());
    engine.Get<Haptics>().Pulse(HapticPulse::HeavyImpact);
    engine.Get<Haptics>().StartContinuous(1, 1, 1);
    engine.StepFrames(30);
    engine.Get<RenderSystem>().CaptureScreenshot(Testing::TempDir().path() / "shot.png");
    // One more step after the capture, so that work left for the next frame also happens before
    // the check.
    engine.StepFixed();
    // SDL_WasInit returns the mask of the subsystems that are running, so 0 means not one was
    // started.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

}  // namespace
}  // namespace Quorvel::Platform

/*
 * Tests particle systems from the burst that Play emits to the moment a finished system leaves the
 * engine's list. The fixture turns motion on, so that particles can be examined one by one, and
 * builds systems with a burst of four. One test replays the same scenarios with motion on and off,
 * and demands equal live counts, playing states and random draws, so that a headless game runs the
 * same course. The rest cover tinting, scaled time, the particle budget and removal from the list
 * while others keep stepping.
 */
#include "platform/fx/particle_system.h"

#include <gtest/gtest.h>

#include "platform/kernel/random.h"
#include "platform/scene/game_object.h"
#include "platform/shell/backend_sets.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class ParticleTest : public Testing::EngineTest {
 protected:
  // These tests look at the particles themselves, which a headless engine would only count.
  void SetUp() override {
    EngineTest::SetUp();
    engine().Get<ParticleSystems>().SetSimulatesMotion(true);
  }

  // A null parent leaves the object at the top level. Tests that expect 4 particles rely on the
  // burst size set here.
  ParticleSystem& System(const char* name, Transform* parent, float alpha) {
    GameObject& o = GameObject::Create(name);
    if (parent) o.transform().SetParent(parent, false);
    auto& s = o.AddComponent<ParticleSystem>();
    s.SetStartColor({0.5f, 0.5f, 0.5f, alpha});
    s.burstCount = 4;
    return s;
  }
};

TEST_F(ParticleTest, TintKeepsEachSystemsOwnAlphaAndPlayReachesChildren) {
  ParticleSystem& root = System("FX", nullptr, 1.0f);
  ParticleSystem& child = System("Sparks", &root.transform(), 0.5f);
  ParticleSystem& hidden = System("Hidden", &root.transform(), 0.25f);
  hidden.gameObject().SetActive(false);

  // The game's tint: the colour's red, green and blue with each system's current alpha.
  const glm::vec4 right(0.0f, 1.0f, 0.0f, 1.0f);
  // The search includes the root's own system but skips inactive objects, so the hidden system is
  // not tinted.
  for (ParticleSystem* s : root.gameObject().GetComponentsInChildren<ParticleSystem>())
    s->SetStartColor(glm::vec4(glm::vec3(right), s->startColor().a));
  root.Play();

  EXPECT_EQ(child.startColor(), glm::vec4(0, 1, 0, 0.5f));
  EXPECT_EQ(root.startColor(), glm::vec4(0, 1, 0, 1.0f));
  EXPECT_EQ(hidden.startColor().a, 0.25f);
  // Play emits the first burst at once, without an engine step. Particles take their colour at
  // birth, so the tint has to come before Play.
  ASSERT_EQ(child.particles().size(), 4u);
  EXPECT_EQ(child.particles()[0].color, glm::vec4(0, 1, 0, 0.5f));
  EXPECT_EQ(root.particles().size(), 4u);
  EXPECT_TRUE(hidden.particles().empty());  // inactive children are skipped
}

TEST_F(ParticleTest, ParticlesMoveFallAndDieInScaledTime) {
  ParticleSystem& s = System("Splash", nullptr, 1.0f);
  s.startLifetime = 0.5f;
  s.gravityModifier = 1.0f;
  // With no spread the particles start straight up at speed 2, so gravity shows directly in
  // velocity.y.
  s.spreadAngle = 0;
  s.startSpeed = 2.0f;
  s.Play();
  engine().StepFrames(15);
  ASSERT_EQ(s.particles().size(), 4u);
  const Particle& p = s.particles()[0];
  EXPECT_LT(p.velocity.y, 2.0f);  // gravity slowed it
  EXPECT_GT(p.position.y, 0.0f);
  // At time scale 0 particles must not age. The 15 frames before the pause fall short of the 0.5 s
  // lifetime, and only the 16 after it carry the particles past it.
  engine().clock().SetTimeScale(0);
  engine().StepFrames(60);
  EXPECT_EQ(s.particles().size(), 4u);
  engine().clock().SetTimeScale(1);
  engine().StepFrames(16);
  EXPECT_TRUE(s.particles().empty());
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(engine().Get<ParticleSystems>().count(), 0u);
}

TEST_F(ParticleTest, BurstsRespectTheBudgetAndADestroyedSystemIsDropped) {
  ParticleSystem& s = System("Confetti", nullptr, 1.0f);
  s.maxParticles = 6;
  s.Play();
  s.Play();
  // Two bursts of 4 would make 8; the second is cut to the 2 places left under the limit of 6.
  EXPECT_EQ(s.particles().size(), 6u);
  scene().Destroy(s.gameObject());
  engine().StepFrames(2);
  EXPECT_EQ(engine().Get<ParticleSystems>().count(), 0u);
}

// What a headless engine keeps of a system: per frame, how many live and whether it plays,
// and the random number the game would draw next.
struct CountTrace {
  std::vector<std::pair<std::size_t, bool>> frames;
  float nextRandom = 0;
  bool operator==(const CountTrace&) const = default;
};

struct Burst {
  const char* name;
  bool loop;
  int burstCount, maxParticles;
  float lifetime, duration;
};

TEST_F(ParticleTest, AHeadlessEngineCountsParticlesAsIfTheyMovedWithoutMovingThem) {
  EngineBackends headless = HeadlessBackends();
  // A separate list built from headless back ends shows the default, since the fixture has already
  // switched the engine's own list to motion.
  EXPECT_FALSE(ParticleSystems(engine(), headless).simulatesMotion())
      << "headless engines only count";
  // The cases cover different overlaps of lifetime and burst period. A lifetime of 1.3 s over a
  // 0.25 s period keeps several bursts alive together; 5 particles every 0.1 s soon meet the limit
  // of 12; and 0.2 s against 0.5 s leaves gaps with no live particle.
  const Burst cases[] = {
      {"one burst", false, 4, 100, 0.5f, 1.0f},
      {"looping, lifetime over several bursts", true, 3, 100, 1.3f, 0.25f},
      {"looping into the budget", true, 5, 12, 1.0f, 0.1f},
      {"looping, shorter lifetime than period", true, 2, 100, 0.2f, 0.5f},
  };
  auto run = [&](const Burst& c, bool motion) {
    engine().Get<ParticleSystems>().SetSimulatesMotion(motion);
    // Both runs start from the same seed, so the number drawn at the end differs if one mode used
    // more random numbers than the other.
    Random::Seed(11);
    ParticleSystem& s = System(c.name, nullptr, 1.0f);
    s.loop = c.loop;
    s.burstCount = c.burstCount;
    s.maxParticles = c.maxParticles;
    s.startLifetime = c.lifetime;
    s.duration = c.duration;
    s.Play();
    CountTrace t;
    for (int f = 0; f < 150; ++f) {
      // Stopping at frame 60 leaves 90 frames for the last particles to die, so even looping
      // systems must have finished by the end.
      if (f == 60) s.Stop();
      engine().StepFrames(1);
      t.frames.emplace_back(s.liveCount(), s.isPlaying());
      if (motion) {
        EXPECT_EQ(s.liveCount(), s.particles().size());
      } else {
        EXPECT_TRUE(s.particles().empty()) << "particles were simulated";
      }
    }
    t.nextRandom = Random::Value();
    // Destroying the system and stepping once clears it away before the next run.
    scene().Destroy(s.gameObject());
    engine().StepFrames(1);
    return t;
  };
  for (const Burst& c : cases) {
    SCOPED_TRACE(c.name);
    const CountTrace moved = run(c, true);
    const CountTrace counted = run(c, false);
    EXPECT_EQ(counted.frames, moved.frames);
    EXPECT_EQ(counted.nextRandom, moved.nextRandom) << "the game's random numbers moved";
    EXPECT_FALSE(moved.frames.back().second);
  }
}

TEST_F(ParticleTest, SystemsLeaveTheListInAnyOrderAndTheRestKeepStepping) {
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < 6; ++i) {
    ParticleSystem& s = System("Loop", nullptr, 1.0f);
    s.loop = true;
    s.duration = 0.1f;
    s.Play();
    systems.push_back(&s);
  }
  ParticleSystems& list = engine().Get<ParticleSystems>();
  ASSERT_EQ(list.count(), 6u);
  systems[0]->gameObject().SetActive(false);  // first
  systems[5]->gameObject().SetActive(false);  // last
  scene().Destroy(systems[2]->gameObject());  // middle, destroyed
  systems[3]->Stop(false, true);              // finishes in the step
  engine().StepFrames(2);
  // Of six systems, 0, 2, 3 and 5 have left, so 1 and 4 remain. Each had neighbours removed, which
  // would expose a survivor lost or skipped when the list closes up.
  EXPECT_EQ(list.count(), 2u);
  for (ParticleSystem* s : {systems[1], systems[4]}) {
    const std::size_t before = s->liveCount();
    // Six frames must bring at least one more burst at the 0.1 s period, so a growing live count
    // proves that the system is still stepped.
    engine().StepFrames(6);
    EXPECT_GT(s->liveCount(), before) << "a listed system stopped stepping";
  }
  systems[0]->gameObject().SetActive(true);
  systems[0]->Play(false);
  EXPECT_EQ(list.count(), 3u);
  systems[1]->Play(false);  // already listed: not twice
  EXPECT_EQ(list.count(), 3u);
}

}  // namespace
}  // namespace Quorvel::Platform

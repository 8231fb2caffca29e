#include "platform/fx/particle_system.h"

#include <gtest/gtest.h>

#include "platform/scene/game_object.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class ParticleTest : public Testing::EngineTest {
 protected:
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
  for (ParticleSystem* s : root.gameObject().GetComponentsInChildren<ParticleSystem>())
    s->SetStartColor(glm::vec4(glm::vec3(right), s->startColor().a));
  root.Play();

  EXPECT_EQ(child.startColor(), glm::vec4(0, 1, 0, 0.5f));
  EXPECT_EQ(root.startColor(), glm::vec4(0, 1, 0, 1.0f));
  EXPECT_EQ(hidden.startColor().a, 0.25f);
  ASSERT_EQ(child.particles().size(), 4u);
  EXPECT_EQ(child.particles()[0].color, glm::vec4(0, 1, 0, 0.5f));
  EXPECT_EQ(root.particles().size(), 4u);
  EXPECT_TRUE(hidden.particles().empty());  // inactive children are skipped
}

TEST_F(ParticleTest, ParticlesMoveFallAndDieInScaledTime) {
  ParticleSystem& s = System("Splash", nullptr, 1.0f);
  s.startLifetime = 0.5f;
  s.gravityModifier = 1.0f;
  s.spreadAngle = 0;
  s.startSpeed = 2.0f;
  s.Play();
  engine().StepFrames(15);
  ASSERT_EQ(s.particles().size(), 4u);
  const Particle& p = s.particles()[0];
  EXPECT_LT(p.velocity.y, 2.0f);  // gravity slowed it
  EXPECT_GT(p.position.y, 0.0f);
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
  EXPECT_EQ(s.particles().size(), 6u);
  scene().Destroy(s.gameObject());
  engine().StepFrames(2);
  EXPECT_EQ(engine().Get<ParticleSystems>().count(), 0u);
}

}  // namespace
}  // namespace Quorvel::Platform

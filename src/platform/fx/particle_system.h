#pragma once
// ParticleSystem: bursts of particles simulated on the CPU in scaled time (the renderer draws
// particles() later). Play() emits a burst of `burstCount` particles from the object's world
// position, each with the system's current start colour, size, speed (in a random direction
// within a cone of `spreadAngle` degrees around the object's up axis) and lifetime; gravity
// pulls them down by `gravityModifier` times standard gravity. Play() also plays every
// particle system below this one (child systems). With `loop`, a new burst follows every
// `duration` seconds until Stop().
//
// Particles live in a buffer sized to `maxParticles` on first play, so playing again
// allocates nothing. Simulation runs in ParticleSystems (the Animation phase) for the
// systems that have particles or are looping.
//
// Nothing sees a particle in an engine that draws nothing (headless), so there a system keeps
// only its bursts' sizes and ages: it emits the same counts, draws the same random numbers
// (the generator is shared with the game) and ends at the same frame, without moving each
// particle. particles() then stays empty; liveCount() holds either way.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/kernel/engine.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

struct EngineBackends;

struct Particle {
  glm::vec3 position{0.0f};  // world
  glm::vec3 velocity{0.0f};
  glm::vec4 color{1.0f};
  float size = 1;
  float age = 0;
  float lifetime = 1;
};

class ParticleSystem final : public Component {
  QUORVEL_COMPONENT(ParticleSystem)

 public:
  ParticleSystem();
  const glm::vec4& startColor() const { return startColor_; }
  void SetStartColor(const glm::vec4& color) { startColor_ = color; }

  // Emits a burst here and in every child system (active ones only, like any lookup).
  void Play(bool withChildren = true);
  // Stops looping bursts (and with `clear`, removes live particles), here and in children.
  void Stop(bool withChildren = true, bool clear = false);
  bool isPlaying() const { return looping_ || liveCount_ > 0; }

  // The particles as they move; empty where only counts are kept (see above).
  const std::vector<Particle>& particles() const { return particles_; }
  // The live particles, simulated or only counted.
  std::size_t liveCount() const { return liveCount_; }
  // Moves and ages the particles by `seconds`; the particle system manager calls it.
  void Simulate(float seconds);

  void Fields(FieldVisitor& v) override;

  // Settings (declared fields).
  int burstCount = 10;
  int maxParticles = 100;
  float startLifetime = 1.0f;
  float startSpeed = 3.0f;
  float startSize = 0.2f;
  float gravityModifier = 0.0f;
  float spreadAngle = 25.0f;
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = false;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDisable() override;

 private:
  friend class ParticleSystems;
  // Particles of one burst share their age and lifetime: all counting needs.
  struct Burst {
    int count;
    float age;
    float lifetime;
  };
  void PlaySelf();
  void Emit(int count);
  void Clear();

  glm::vec4 startColor_{1.0f};
  std::vector<Particle> particles_;
  std::vector<Burst> bursts_;  // instead of particles_ when only counting
  std::size_t liveCount_ = 0;
  bool countOnly_ = false;
  bool looping_ = false;
  float sinceBurst_ = 0;
  std::size_t slot_ = kUnlisted;  // index in ParticleSystems' list
  static constexpr std::size_t kUnlisted = SIZE_MAX;
};

// Simulates the particle systems that have something to do. Joining and leaving the list
// cost the same however long it is (a system knows its slot; the last one fills a gap).
class ParticleSystems final : public EngineSystem {
 public:
  // Particles move only where frames are shown; elsewhere bursts are counted, not simulated.
  ParticleSystems(Engine& engine, EngineBackends& backends);
  ~ParticleSystems() override;
  void Step(FramePhase phase) override;
  void Add(ParticleSystem& system);
  void Remove(ParticleSystem& system);
  std::size_t count() const { return systems_.size(); }
  // The systems with live particles or looping bursts (the renderer draws their particles).
  const std::vector<Ref<ParticleSystem>>& systems() const { return systems_; }

  // Whether systems played from now on move their particles; by default only where the
  // engine draws them. Tests that look at particles in a headless engine switch it on.
  bool simulatesMotion() const { return motion_; }
  void SetSimulatesMotion(bool on) { motion_ = on; }

 private:
  void RemoveAt(std::size_t i);

  Engine& engine_;
  std::vector<Ref<ParticleSystem>> systems_;
  bool motion_;
};

}  // namespace Quorvel::Platform

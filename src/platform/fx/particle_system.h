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

#include <glm/glm.hpp>
#include <vector>

#include "platform/kernel/engine.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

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
  const glm::vec4& startColor() const { return startColor_; }
  void SetStartColor(const glm::vec4& color) { startColor_ = color; }

  // Emits a burst here and in every child system (active ones only, like any lookup).
  void Play(bool withChildren = true);
  // Stops looping bursts (and with `clear`, removes live particles), here and in children.
  void Stop(bool withChildren = true, bool clear = false);
  bool isPlaying() const { return looping_ || !particles_.empty(); }

  const std::vector<Particle>& particles() const { return particles_; }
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
  void OnStart() override;
  void OnDisable() override;

 private:
  friend class ParticleSystems;
  void PlaySelf();
  void Emit(int count);

  glm::vec4 startColor_{1.0f};
  std::vector<Particle> particles_;
  bool looping_ = false;
  float sinceBurst_ = 0;
  bool listed_ = false;
};

// Simulates the particle systems that have something to do.
class ParticleSystems final : public EngineSystem {
 public:
  explicit ParticleSystems(Engine& engine) : engine_(engine) {}
  void Step(FramePhase phase) override;
  void Add(ParticleSystem& system);
  std::size_t count() const { return systems_.size(); }
  // The systems with live particles or looping bursts (the renderer draws their particles).
  const std::vector<Ref<ParticleSystem>>& systems() const { return systems_; }

 private:
  Engine& engine_;
  std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace Quorvel::Platform

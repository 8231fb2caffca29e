#include "platform/fx/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/kernel/random.h"
#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(ParticleSystems, 520, FramePhase::Animation);

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::Fields(FieldVisitor& v) {
  v("startColor", startColor_);
  v("burstCount", burstCount);
  v("maxParticles", maxParticles);
  v("startLifetime", startLifetime);
  v("startSpeed", startSpeed);
  v("startSize", startSize);
  v("gravityModifier", gravityModifier);
  v("spreadAngle", spreadAngle);
  v("duration", duration);
  v("loop", loop);
  v("playOnAwake", playOnAwake);
}

void ParticleSystem::OnStart() {
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  looping_ = false;
  particles_.clear();
}

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) {
    PlaySelf();
    return;
  }
  for (ParticleSystem* s : gameObject().GetComponentsInChildren<ParticleSystem>()) s->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  auto stop = [clear](ParticleSystem& s) {
    s.looping_ = false;
    if (clear) s.particles_.clear();
  };
  if (!withChildren) return stop(*this);
  for (ParticleSystem* s : gameObject().GetComponentsInChildren<ParticleSystem>(true)) stop(*s);
}

void ParticleSystem::PlaySelf() {
  if (!gameObject().activeInHierarchy()) return;
  particles_.reserve(static_cast<std::size_t>(std::max(0, maxParticles)));
  looping_ = loop;
  sinceBurst_ = 0;
  Emit(burstCount);
  if (!listed_)
    if (Engine* engine = Engine::CurrentOrNull())
      if (auto* systems = engine->Find<ParticleSystems>()) {
        systems->Add(*this);
        listed_ = true;
      }
}

void ParticleSystem::Emit(int count) {
  const glm::vec3 origin = transform().position();
  const glm::vec3 up = transform().up();
  // Any two axes across `up` span the cone's base.
  const glm::vec3 side = glm::normalize(
      glm::cross(up, std::abs(up.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
  const glm::vec3 across = glm::cross(up, side);
  const float maxTilt = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
  for (int i = 0; i < count && particles_.size() < static_cast<std::size_t>(maxParticles); ++i) {
    const float tilt = Random::Range(0.0f, maxTilt);
    const float turn = Random::Range(0.0f, glm::two_pi<float>());
    const glm::vec3 dir =
        std::cos(tilt) * up + std::sin(tilt) * (std::cos(turn) * side + std::sin(turn) * across);
    Particle p;
    p.position = origin;
    p.velocity = dir * startSpeed;
    p.color = startColor_;
    p.size = startSize;
    p.lifetime = startLifetime;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (looping_) {
    sinceBurst_ += seconds;
    if (duration > 0 && sinceBurst_ >= duration) {
      sinceBurst_ -= duration;
      Emit(burstCount);
    }
  }
  const glm::vec3 gravity(0, -kGravity * gravityModifier, 0);
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystems::Add(ParticleSystem& system) { systems_.emplace_back(&system); }

void ParticleSystems::Step(FramePhase phase) {
  if (phase != FramePhase::Animation) return;
  const float dt = engine_.clock().deltaTime();
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    ParticleSystem* s = systems_[i].get();
    if (!s) continue;
    s->Simulate(dt);
    if (!s->isPlaying()) {
      s->listed_ = false;
      systems_[i] = nullptr;
    }
  }
  std::erase_if(systems_, [](const Ref<ParticleSystem>& s) { return !s; });
}

}  // namespace Quorvel::Platform

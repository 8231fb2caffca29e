/*
 * Plays bursts of particles and steps them each frame. PlaySelf picks how particles are kept,
 * makes room, emits the first burst and joins the ParticleSystems list; Step then calls Simulate
 * on each listed system and drops it once it neither loops nor has live particles. Emit raises
 * liveCount_, Simulate lowers it, and isPlaying() reads it. A listed system's slot_ must match its
 * index in the list, so Add and RemoveAt update both together.
 */
#include "platform/fx/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/backends/engine_backends.h"
#include "platform/kernel/random.h"
#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(ParticleSystems, 520, FramePhase::Animation);

namespace {
constexpr float kGravity = 9.81f;
// The systems a Play or Stop reaches; kept so that playing an effect allocates nothing.
thread_local std::vector<ParticleSystem*> tReached;
constexpr std::size_t kBurstsReserved = 4;
constexpr std::size_t kReachedReserved = 32;
}  // namespace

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

// Room for a headless play's bursts, made with the system (a level's lay-out) rather than in
// the frame that first plays it, or that first switches on a part made switched off.
ParticleSystem::ParticleSystem() {
  bursts_.reserve(kBurstsReserved);
  if (tReached.capacity() < kReachedReserved) tReached.reserve(kReachedReserved);
}
void ParticleSystem::OnCreate() { bursts_.reserve(kBurstsReserved); }

void ParticleSystem::OnStart() {
  if (playOnAwake) PlaySelf();
}

// Switching off removes live particles too, unlike a Stop without `clear`, and leaving the list
// keeps Step from simulating a disabled system.
void ParticleSystem::OnDisable() {
  looping_ = false;
  Clear();
  if (slot_ != kUnlisted)
    if (Engine* engine = Engine::CurrentOrNull())
      if (auto* systems = engine->Find<ParticleSystems>()) systems->Remove(*this);
}

void ParticleSystem::Clear() {
  particles_.clear();
  bursts_.clear();
  liveCount_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) {
    PlaySelf();
    return;
  }
  // Every Play and Stop on this thread shares tReached, so the loop body must not call either:
  // that would change the vector being walked.
  gameObject().GetComponentsInChildren(tReached);
  for (ParticleSystem* s : tReached) s->PlaySelf();
}

// A stopped system stays listed; Step takes it out once its remaining particles have run out.
void ParticleSystem::Stop(bool withChildren, bool clear) {
  auto stop = [clear](ParticleSystem& s) {
    s.looping_ = false;
    if (clear) s.Clear();
  };
  if (!withChildren) return stop(*this);
  gameObject().GetComponentsInChildren(tReached, true);
  for (ParticleSystem* s : tReached) stop(*s);
}

void ParticleSystem::PlaySelf() {
  if (!gameObject().activeInHierarchy()) return;
  ParticleSystems* systems = nullptr;
  if (Engine* engine = Engine::CurrentOrNull()) systems = engine->Find<ParticleSystems>();
  // The way of keeping particles changes only between plays, never under live ones.
  if (!isPlaying()) countOnly_ = systems && !systems->simulatesMotion();
  if (countOnly_)
    bursts_.reserve(kBurstsReserved);
  else
    particles_.reserve(static_cast<std::size_t>(std::max(0, maxParticles)));
  looping_ = loop;
  sinceBurst_ = 0;
  Emit(burstCount);
  if (systems && slot_ == kUnlisted) systems->Add(*this);
}

void ParticleSystem::Emit(int count) {
  const float maxTilt = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
  // With maxParticles 100, 95 alive and a count of 10, room is 5 and so is n. The comparison comes
  // before the subtraction because std::size_t would wrap if maxParticles had been lowered below
  // the live count.
  const std::size_t room = liveCount_ < static_cast<std::size_t>(std::max(0, maxParticles))
                               ? static_cast<std::size_t>(maxParticles) - liveCount_
                               : 0;
  const int n = static_cast<int>(std::min(static_cast<std::size_t>(std::max(0, count)), room));
  if (n == 0) return;
  liveCount_ += static_cast<std::size_t>(n);
  if (countOnly_) {
    // The same draws as below, so the game's later random numbers do not change.
    for (int i = 0; i < n; ++i) {
      // Tilt first, then turn, as in the loop below; a draw added or reordered there must change
      // here too.
      Random::Range(0.0f, maxTilt);
      Random::Range(0.0f, glm::two_pi<float>());
    }
    bursts_.push_back({n, 0.0f, startLifetime});
    return;
  }
  const glm::vec3 origin = transform().position();
  // The helper axis is world y unless `up` lies close to it, then x: parallel vectors have a zero
  // cross product, which cannot be normalized.
  const glm::vec3 up = transform().up();
  // Any two axes across `up` span the cone's base.
  const glm::vec3 side = glm::normalize(
      glm::cross(up, std::abs(up.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
  const glm::vec3 across = glm::cross(up, side);
  for (int i = 0; i < n; ++i) {
    // Drawn evenly by angle, so particles gather towards the axis. A spreadAngle of 25 lets them
    // lean up to 25 degrees to any side, a cone 50 degrees wide.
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
      // Subtracting rather than zeroing carries the overshoot on: at duration 1.0 and sinceBurst_
      // 1.02, the next burst is due after 0.98 seconds. One call emits one burst at most, however
      // long the step.
      sinceBurst_ -= duration;
      Emit(burstCount);
    }
  }
  if (countOnly_) {
    for (Burst& b : bursts_) b.age += seconds;
    std::erase_if(bursts_, [this](const Burst& b) {
      // The same limit as for moving particles below, so both ways of keeping them end on the same
      // frame.
      if (b.age < b.lifetime) return false;
      liveCount_ -= static_cast<std::size_t>(b.count);
      return true;
    });
    return;
  }
  const glm::vec3 gravity(0, -kGravity * gravityModifier, 0);
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  liveCount_ = particles_.size();
}

ParticleSystems::ParticleSystems(Engine& engine, EngineBackends& backends)
    : engine_(engine), motion_(backends.window != nullptr) {}

ParticleSystems::~ParticleSystems() {
  // Systems that outlive the list must read as unlisted, or a later play would skip Add because of
  // a stale slot.
  for (const Ref<ParticleSystem>& s : systems_)
    if (ParticleSystem* system = s.get()) system->slot_ = ParticleSystem::kUnlisted;
}

void ParticleSystems::Add(ParticleSystem& system) {
  if (system.slot_ != ParticleSystem::kUnlisted) return;
  system.slot_ = systems_.size();
  systems_.emplace_back(&system);
}

void ParticleSystems::Remove(ParticleSystem& system) {
  const std::size_t i = system.slot_;
  if (i < systems_.size() && systems_[i].get() == &system) RemoveAt(i);
  system.slot_ = ParticleSystem::kUnlisted;
}

// Does not keep the order: removing 0 from A, B, C moves C to 0, sets its slot_ to 0 and leaves C,
// B. The last entry needs no move.
void ParticleSystems::RemoveAt(std::size_t i) {
  if (ParticleSystem* gone = systems_[i].get()) gone->slot_ = ParticleSystem::kUnlisted;
  if (i + 1 != systems_.size()) {
    systems_[i] = std::move(systems_.back());
    if (ParticleSystem* moved = systems_[i].get()) moved->slot_ = i;
  }
  systems_.pop_back();
}

void ParticleSystems::Step(FramePhase phase) {
  if (phase != FramePhase::Animation) return;
  const float dt = engine_.clock().deltaTime();
  for (std::size_t i = 0; i < systems_.size();) {
    ParticleSystem* s = systems_[i].get();
    if (s) s->Simulate(dt);
    // A destroyed or finished system leaves; the last one takes its slot and is looked at next.
    if (!s || !s->isPlaying())
      RemoveAt(i);
    else
      ++i;
  }
}

}  // namespace Quorvel::Platform

#include "platform/tween/tween_manager.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <string>

#include "platform/kernel/system_registry.h"
#include "platform/log/assert.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/ease_curve.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(TweenManager, 500, FramePhase::Animation);

namespace {

std::uint64_t nextSerial = 1;  // process-wide, so a handle from an old engine matches nothing

// Float frame times add up to a hair under the duration (12 x 1/60 s < 0.2 s); a loop counts
// as played when it is this close to its end.
constexpr float kEndTolerance = 1e-5f;

glm::vec4 Interpolate(TweenValueKind kind, const glm::vec4& a, const glm::vec4& b, float t) {
  if (kind != TweenValueKind::Rotation) return a + (b - a) * t;
  const glm::quat qa = TweenValueTraits<glm::quat>::Unpack(a);
  const glm::quat qb = TweenValueTraits<glm::quat>::Unpack(b);
  return TweenValueTraits<glm::quat>::Pack(glm::normalize(glm::slerp(qa, qb, t)));
}

// Enough for the most tweens the game runs at once (the banking's flying coins and the panels),
// so the pool does not grow in play.
constexpr std::size_t kInitialSlots = 256;

}  // namespace

TweenManager::TweenManager(Engine& engine) : engine_(engine) { Reserve(kInitialSlots); }
TweenManager::~TweenManager() = default;

void TweenManager::Step(FramePhase phase) {
  if (phase == FramePhase::Animation) Advance(engine_.clock().deltaTime());
}

void TweenManager::Reserve(std::size_t count) {
  while (slots_.size() < count) {
    free_.reserve(count);
    active_.reserve(count);
    slots_.emplace_back();
    free_.push_back(static_cast<std::uint32_t>(slots_.size() - 1));
  }
}

Tween TweenManager::Start(TweenRequest request) {
  // Every builder of Tweens:: picks the writer for its kind of target.
  QUORVEL_ASSERT(request.set, "a tween needs a setter for its target");
  if (free_.empty()) {
    // Grow by half again, so a burst of tweens does not grow the pool one slot at a time.
    Reserve(slots_.size() + slots_.size() / 2 + 8);
  }
  const std::uint32_t index = free_.back();
  free_.pop_back();
  Slot& s = slots_[index];
  s.state = SlotState::Running;
  s.serial = nextSerial++;
  s.request = std::move(request);
  s.start = s.request.start;
  s.ease = kDefaultEase;
  s.loopType = LoopType::Restart;
  s.loops = 1;
  s.loopsDone = 0;
  s.elapsed = 0;
  s.started = false;
  s.onComplete = nullptr;
  active_.push_back(index);
  ++running_;
  return Tween(index, s.serial);
}

TweenManager::Slot* TweenManager::Find(std::uint32_t slot, std::uint64_t serial) {
  if (serial == 0 || slot >= slots_.size()) return nullptr;
  Slot& s = slots_[slot];
  return s.state == SlotState::Running && s.serial == serial ? &s : nullptr;
}

// Resolve, Apply and StepOne are the per-tween work of every frame: kept inline in Advance.
inline bool TweenManager::Resolve(const Slot& s, TweenTarget& target) {
  if (!s.request.owner.IsEmpty()) {
    target.owner = Object::Resolve(s.request.owner);
    if (!target.owner) return false;
  }
  // A material that only this tween still holds went with whatever drew it: nothing can show
  // it any more, and an endless tween on it would run for the rest of the process.
  if (s.request.material && s.request.material.use_count() == 1) return false;
  target.material = s.request.material.get();
  target.index = s.request.index;
  target.setter = &s.request.setter;
  return true;
}

inline void TweenManager::Apply(const Slot& s, const TweenTarget& target, float p, bool forward) {
  const float eased = EaseCurve(s.ease, forward ? p : 1.0f - p);
  s.request.set(target, Interpolate(s.request.kind, s.start, s.request.end, eased));
}

inline void TweenManager::StepOne(Slot& s, float seconds) {
  TweenTarget target;
  if (!Resolve(s, target)) {  // the owner is gone: end quietly, touch nothing
    s.state = SlotState::Dead;
    --running_;
    return;
  }
  if (!s.started) {
    s.started = true;
    if (s.request.get) s.start = s.request.get(target);
  }
  const float d = s.request.duration;
  s.elapsed += seconds;
  while (d <= 0 || s.elapsed >= d - kEndTolerance * std::max(1.0f, d)) {
    ++s.loopsDone;
    if (s.loops >= 0 && s.loopsDone >= s.loops) {
      Finish(s, true);
      return;
    }
    if (d <= 0) {  // an endless zero-length tween just holds its end
      s.elapsed = 0;
      break;
    }
    s.elapsed = std::max(0.0f, s.elapsed - d);
  }
  const bool forward = s.loopType == LoopType::Restart || s.loopsDone % 2 == 0;
  Apply(s, target, d <= 0 ? 1.0f : s.elapsed / d, forward);
}

void TweenManager::Finish(Slot& s, bool complete) {
  if (s.state != SlotState::Running) return;
  s.state = SlotState::Dead;
  --running_;
  if (!complete) return;
  TweenTarget target;
  if (!Resolve(s, target)) return;
  if (!s.started) {
    s.started = true;
    if (s.request.get) s.start = s.request.get(target);
  }
  // A finite back-and-forth of an even number of plays ends where it began.
  const bool backAtStart = s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0;
  Apply(s, target, 1.0f, !backAtStart);
  InlineAction action = std::move(s.onComplete);
  s.onComplete = nullptr;
  if (action) action();
}

void TweenManager::Advance(float seconds) {
  // Frame phases do not nest; a release build leaves the inner call out rather than walk a
  // list the outer pass is still walking.
  QUORVEL_ASSERT(!stepping_, "tweens advanced from inside a tween step");
  if (stepping_) return;
  stepping_ = true;
  const std::size_t listed = active_.size();  // tweens started during this pass wait a frame
  for (std::size_t i = 0; i < listed; ++i) {
    Slot& s = slots_[active_[i]];
    if (s.state != SlotState::Running) continue;
    try {
      StepOne(s, seconds);
    } catch (const std::exception& e) {
      Log::Error(std::string("tween stopped after an error in its target or action: ") + e.what());
      if (s.state == SlotState::Running) {
        s.state = SlotState::Dead;
        --running_;
      }
    }
  }
  // Drop the ended tweens, keeping start order; their slots go back to the pool. Most frames
  // none ended and the list stays as it is.
  if (running_ == active_.size()) {
    stepping_ = false;
    return;
  }
  std::size_t write = 0;
  for (std::size_t i = 0; i < active_.size(); ++i) {
    const std::uint32_t index = active_[i];
    Slot& s = slots_[index];
    if (s.state == SlotState::Running) {
      active_[write++] = index;
    } else {
      s.state = SlotState::Free;
      s.serial = 0;
      s.request.material.reset();
      s.request.setter = nullptr;
      s.onComplete = nullptr;
      free_.push_back(index);
    }
  }
  active_.resize(write);
  stepping_ = false;
}

void TweenManager::KillOwnedBy(ObjectId owner, bool complete) {
  for (std::size_t i = 0; i < active_.size(); ++i) {
    Slot& s = slots_[active_[i]];
    if (s.state == SlotState::Running && s.request.owner == owner) Finish(s, complete);
  }
}

void TweenManager::KillOwnedByTree(const GameObject& root) {
  for (std::size_t i = 0; i < active_.size(); ++i) {
    Slot& s = slots_[active_[i]];
    if (s.state != SlotState::Running || s.request.owner.IsEmpty()) continue;
    const Object* owner = Object::Resolve(s.request.owner);
    const GameObject* object = dynamic_cast<const GameObject*>(owner);
    if (const auto* component = dynamic_cast<const Component*>(owner))
      object = &component->gameObject();
    if (object && object->transform().IsChildOf(root.transform())) Finish(s, false);
  }
}

// The handle.

namespace {
TweenManager* RunningManager() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->Find<TweenManager>() : nullptr;
}
}  // namespace

bool Tween::IsActive() const {
  TweenManager* m = RunningManager();
  return m && m->Find(slot_, serial_);
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenManager* m = RunningManager())
    if (auto* s = m->Find(slot_, serial_)) s->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (TweenManager* m = RunningManager())
    if (auto* s = m->Find(slot_, serial_)) {
      s->loops = loops < 0 ? -1 : std::max(1, loops);
      s->loopType = type;
    }
  return *this;
}

Tween& Tween::OnComplete(InlineAction action) {
  if (TweenManager* m = RunningManager())
    if (auto* s = m->Find(slot_, serial_)) s->onComplete = std::move(action);
  return *this;
}

void Tween::Kill(bool complete) {
  if (TweenManager* m = RunningManager())
    if (auto* s = m->Find(slot_, serial_)) m->Finish(*s, complete);
}

}  // namespace Quorvel::Platform

#include "devtools/autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/gui/rect_transform.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/engine.h"
#include "platform/kernel/screen.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "runner/play_controller.h"
#include "runner/slide_controller.h"
#include "ui/ui_manager.h"
#include "windows/main_panel.h"
#include "windows/result_panels.h"
#include "world/scene_behaviour.h"
#include "world/scene_manager.h"

namespace Quorvel::Devtools {
namespace {

using Enum::PlayState;
using Enum::Way;
using Platform::InputState;

// Where the finger rests on the screen, as fractions of its size.
constexpr float kFingerX = 0.5f;
constexpr float kFingerY = 0.3f;
// The finger re-grips at the middle before it would leave this band of the screen.
constexpr float kFingerMargin = 0.04f;
// Frames the bot waits on a fresh start window, as a person takes in the screen; the idle
// style waits 1 to 5 seconds on every window and at the end of the path.
constexpr int kStartPause = 3;
constexpr int kIdleMin = 60;
constexpr int kIdleMax = 300;
// The taps style presses a window's button every this many frames while it comes in, and
// lifts and presses again every this many frames of the walk.
constexpr int kTransitionTapEvery = 7;
constexpr int kWalkTapEvery = 30;
// How far ahead (world units) the bot plans its line, and how often it looks again.
constexpr float kLookAhead = 20.0f;
constexpr int kTrackRefreshFrames = 6;
constexpr int kLanes = 17;
// The grid over the track: cells of this size (world x and z), and the reach around the
// runner searched each frame. The reach is twice the look-ahead: an item within the
// look-ahead yet farther than that would lie over 30 units to the side, far off the screen
// and the road. A look also takes in a band beyond the reach, wider than a walk covers
// between two looks, so whatever comes into reach was seen at the last look.
constexpr float kTrackCell = 16.0f;
constexpr float kTrackReach = 2.0f * kLookAhead;
constexpr float kLookBand = 4.0f;
// Items the bot's lists hold before they grow: several times the largest real level's, so
// that listing a new level, in the frame after its lay-out, takes nothing from the heap.
constexpr std::size_t kTrackRoom = 4096;

std::int32_t CellOf(float coordinate) {
  return static_cast<std::int32_t>(std::floor(coordinate / kTrackCell));
}
// Cells ordered by x column, then z: one column's z range is one run of keys.
std::uint64_t CellKey(std::int32_t x, std::int32_t z) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x) ^ 0x80000000u) << 32) |
         (static_cast<std::uint32_t>(z) ^ 0x80000000u);
}

Way Other(Way way) { return way == Way::Fly ? Way::Swim : Way::Fly; }

template <class Panel>
std::shared_ptr<Panel> Window(Enum::WinEnum id) {
  auto& windows = Manager::UIManager::Instance().UIMap;
  const auto it = windows.find(id);
  return it == windows.end() ? nullptr : std::dynamic_pointer_cast<Panel>(it->second);
}

glm::vec2 ButtonCentre(const Platform::Button& button) {
  const auto* rect = button.gameObject().GetComponent<Platform::RectTransform>();
  if (!rect) return glm::vec2(button.transform().position());
  const auto corners = rect->GetWorldCorners();
  return (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
}

// How a style steers towards the line it wants.
struct SteerHabit {
  float lookAhead = kLookAhead;
  int lookEvery = kTrackRefreshFrames;  // frames between looks at the track
  float gain = 0.3f;                    // share of the distance to the line moved per frame
  float maxStep = 0.18f;                // world units per frame
  float overshoot = 0.0f;               // aims this share of a move past the line
  float jitter = 0.0f;                  // random swerves of up to this many units
};

SteerHabit HabitOf(AutoplayStyle style) {
  switch (style) {
    case AutoplayStyle::Late:
      return {.lookAhead = 7.0f, .lookEvery = 10, .gain = 0.6f, .maxStep = 0.3f, .overshoot = 0.4f};
    case AutoplayStyle::Jitter:
      return {.jitter = 0.45f};
    default:
      return {};
  }
}

glm::vec2 Finger() {
  const Platform::Screen& screen = Platform::Screen::Current();
  return {kFingerX * static_cast<float>(screen.width()),
          kFingerY * static_cast<float>(screen.height())};
}

}  // namespace

Autoplay::Autoplay(AutoplayOptions options) : options_(options), random_(options.seed) {
  options_.hold = std::clamp(options_.hold, 0.0f, 1.0f);
  // The first window is not entered by a phase change, so its look is set here.
  pauseFrames_ = std::max(options_.firstLook, 0);
  // A fixed style shows from the first window on; a random one is drawn at each new level.
  if (options_.style != AutoplayStyle::Random) levelStyle_ = runStyle_ = options_.style;
  track_.reserve(kTrackRoom);
  shown_.reserve(kTrackRoom);
  listed_.reserve(kTrackRoom);
  trackCells_.reserve(kTrackRoom);
  nearby_.reserve(kTrackRoom);
}

void Autoplay::Sample(InputState& state) {
  if (finished()) {
    state.pointerHeld = false;
    return;
  }
  const PlayState run = Manager::PlayStateManager::Instance().curState();
  Phase now = Phase::Start;
  switch (run) {
    case PlayState::Wait:
      now = Phase::Start;
      break;
    case PlayState::Walk:
      now = Phase::Walk;
      break;
    case PlayState::EndWait:
    case PlayState::Fly:
    case PlayState::Swim:
      now = Phase::Finish;
      break;
    default:
      now = Phase::Result;
      break;
  }
  if (now != phase_) {
    if (now == Phase::Walk) trackStale_ = true;
    phase_ = now;
    phaseFrames_ = 0;
    tapPressed_ = false;
    launched_ = false;
    heldFrames_ = 0;
    pauseFrames_ = PauseFrames();
    clickableFrames_ = 0;
  }
  switch (phase_) {
    case Phase::Start:
      StartWindow(state);
      break;
    case Phase::Walk:
      Steer(state);
      break;
    case Phase::Finish:
      Finale(state, run);
      break;
    case Phase::Result:
      ResultWindow(state, run);
      break;
  }
  ++phaseFrames_;
}

bool Autoplay::Tap(InputState& state, const Platform::Button& button) {
  state.pointerPosition = ButtonCentre(button);
  state.pointerHeld = !tapPressed_;
  tapPressed_ = !tapPressed_;
  return !tapPressed_;
}

int Autoplay::PauseFrames() {
  switch (levelStyle_) {
    case AutoplayStyle::Idle:
      return std::uniform_int_distribution<int>(kIdleMin, kIdleMax)(random_);
    case AutoplayStyle::Taps:
      return 0;  // the first frame a button can be pressed
    default:
      return kStartPause;
  }
}

bool Autoplay::ReadyToTap(InputState& state, const Platform::Button& button, bool clickable) {
  if (tapPressed_) return true;  // the press is down: lift it
  if (levelStyle_ == AutoplayStyle::Taps && !clickable) {
    // Quick presses while the window comes in; they must change nothing.
    state.pointerPosition = ButtonCentre(button);
    state.pointerHeld = !state.pointerHeld && phaseFrames_ % kTransitionTapEvery == 0;
    return false;
  }
  if (clickable) ++clickableFrames_;
  if (clickableFrames_ <= pauseFrames_ || state.pointerHeld) {
    state.pointerHeld = false;
    return false;
  }
  return true;
}

void Autoplay::ChooseStyle(bool newLevel) {
  if (newLevel)
    levelStyle_ = options_.style == AutoplayStyle::Random
                      ? kPlayedStyles[random_() % std::size(kPlayedStyles)]
                      : options_.style;
  runStyle_ = newLevel || !SteersItsOwnWay(levelStyle_) ? levelStyle_ : AutoplayStyle::Plain;
}

void Autoplay::StartWindow(InputState& state) {
  const auto main = Window<UIFramework::MainPanel>(Enum::WinEnum::Main);
  if (!main || !main->Mask) {
    state.pointerHeld = false;
    return;
  }
  if (!ReadyToTap(state, *main->Mask, main->Mask->IsClickable())) return;
  if (!tapPressed_) {
    // A new level gets a new way (and style); a retry plays the same way again.
    const bool newLevel = !way_ || wonLast_;
    if (newLevel) {
      switch (options_.way) {
        case AutoplayWay::Fly:
          way_ = Way::Fly;
          break;
        case AutoplayWay::Swim:
          way_ = Way::Swim;
          break;
        case AutoplayWay::Random:
          way_ = (random_() & 1) ? Way::Fly : Way::Swim;
          break;
      }
    }
    ChooseStyle(newLevel);
    againstTheWay_ = runsStarted_ < options_.runsAgainstTheWay || runStyle_ == AutoplayStyle::Wrong;
  }
  if (Tap(state, *main->Mask)) ++runsStarted_;
}

bool Autoplay::FindRunner() {
  if (runner_ && controller_ && slide_) return true;
  Platform::Engine* engine = Platform::Engine::CurrentOrNull();
  Platform::GameObject* player = engine ? engine->scene().FindWithTag("Player") : nullptr;
  if (!player) return false;
  runner_ = &player->transform();
  controller_ = player->GetComponent<Behaviour::PlayController>();
  slide_ = player->GetComponent<Behaviour::SlideController>();
  return runner_ && controller_ && slide_ && runner_->parent();
}

void Autoplay::LookAtTrack() {
  KeepTrackListCurrent();
  // What shows now counts until the next look; what appears in between waits for it.
  CollectNearby(runner_->position(), kTrackReach + kLookBand);
  for (const std::uint32_t i : nearby_) {
    const Behaviour::ObjectBehaviour* item = track_[i].get();
    shown_[i] = item && item->gameObject().activeInHierarchy();
  }
}

void Autoplay::KeepTrackListCurrent() {
  const Manager::SceneManager* scenes = Manager::SceneManager::LiveInstance();
  Behaviour::SceneBehaviour* level = scenes ? scenes->sceneBehaviour.get() : nullptr;
  const int layout = scenes ? scenes->layoutCount : 0;
  if (!trackStale_ && level == trackLevel_.get() && layout == trackLayout_) return;
  trackStale_ = false;
  trackLevel_ = level;
  trackLayout_ = layout;
  track_.clear();
  trackCells_.clear();
  if (!level) return;
  // Hidden ones too: a gate group or pickup switched on later is seen at the first look
  // after it shows.
  for (const auto* container :
       {level->More.get(), level->Less.get(), level->Coin.get(), level->Doors.get()}) {
    if (!container) continue;
    container->gameObject().GetComponentsInChildren(listed_, true);
    for (Behaviour::ObjectBehaviour* item : listed_) {
      const glm::vec3 at = item->transform().position();
      trackCells_.push_back(
          {CellKey(CellOf(at.x), CellOf(at.z)), static_cast<std::uint32_t>(track_.size())});
      track_.emplace_back(item);
    }
  }
  std::sort(trackCells_.begin(), trackCells_.end());
  shown_.assign(track_.size(), 0);
  nearby_.reserve(track_.size());
}

void Autoplay::CollectNearby(const glm::vec3& here, float reach) const {
  nearby_.clear();
  const std::int32_t z0 = CellOf(here.z - reach), z1 = CellOf(here.z + reach);
  for (std::int32_t x = CellOf(here.x - reach); x <= CellOf(here.x + reach); ++x) {
    const std::uint64_t last = CellKey(x, z1);
    for (auto it =
             std::lower_bound(trackCells_.begin(), trackCells_.end(), TrackCell{CellKey(x, z0), 0});
         it != trackCells_.end() && it->key <= last; ++it)
      nearby_.push_back(it->item);
  }
  // The level's own order, so the lane scores add up as over the whole list.
  std::sort(nearby_.begin(), nearby_.end());
}

float Autoplay::Desire(const Behaviour::ObjectBehaviour& item) const {
  const Way mine = *way_;
  const Way growFor = againstTheWay_ ? Other(mine) : mine;
  if (item.IsCoin()) return 0.35f;
  if (item.IsPickup())
    return Behaviour::ObjectBehaviour::Agrees(item.point, growFor) ? 1.0f : -2.5f;
  if (!item.IsGate()) return 0.0f;
  if (item.ChooseDoor) return Behaviour::ObjectBehaviour::Agrees(item.point, mine) ? 5.0f : -8.0f;
  // A ±10 gate counts for the game's way as it stands, as its look shows.
  const Manager::GameManager* game = Manager::GameManager::LiveInstance();
  const Way gameWay = game ? game->way : mine;
  const int change = gameWay == Way::Fly ? item.point : -item.point;
  return Behaviour::ObjectBehaviour::Agrees(change, growFor) ? 2.0f : -6.0f;
}

float Autoplay::ChooseLane(const Platform::Transform& follower, float widthLimit,
                           float lookAhead) const {
  const glm::vec3 centre = follower.position();
  const glm::vec3 right = follower.right();
  const glm::vec3 forward = follower.forward();
  const glm::vec3 here = runner_->position();
  const float lx = runner_->localPosition().x;

  const Manager::SceneManager* scenes = Manager::SceneManager::LiveInstance();
  const Platform::Camera* camera = scenes ? scenes->mainCamera.get() : nullptr;
  const Platform::Screen& screen = Platform::Screen::Current();
  const auto w = static_cast<float>(screen.width());
  const auto h = static_cast<float>(screen.height());

  std::array<float, kLanes> score{};
  for (int i = 0; i < kLanes; ++i) {
    const float lane = -widthLimit + 2.0f * widthLimit * static_cast<float>(i) / (kLanes - 1);
    // Small pulls: stay on the current line and near the middle, where both sides are open.
    score[static_cast<std::size_t>(i)] = -0.05f * std::abs(lane - lx) - 0.02f * std::abs(lane);
  }
  bool anything = false;
  CollectNearby(here, kTrackReach);
  for (const std::uint32_t index : nearby_) {
    if (!shown_[index]) continue;
    const Behaviour::ObjectBehaviour* item = track_[index].get();
    if (!item || !item->gameObject().activeInHierarchy()) continue;
    const glm::vec3 at = item->transform().position();
    const float ahead = glm::dot(at - here, forward);
    if (ahead < -0.3f || ahead > lookAhead) continue;
    if (camera) {  // only what is on the screen
      const glm::vec3 p = camera->WorldToScreenPoint(at);
      if (p.z <= 0 || p.x < -0.25f * w || p.x > 1.25f * w || p.y < -0.25f * h || p.y > 1.25f * h)
        continue;
    }
    const float desire = Desire(*item);
    if (desire == 0) continue;
    anything = true;
    const float lateral = glm::dot(at - centre, right);
    const float sigma = item->IsGate() ? 0.8f : 0.6f;
    const float near = 1.0f / (1.0f + std::max(ahead, 0.0f) / 5.0f);
    for (int i = 0; i < kLanes; ++i) {
      const float lane = -widthLimit + 2.0f * widthLimit * static_cast<float>(i) / (kLanes - 1);
      const float d = lane - lateral;
      score[static_cast<std::size_t>(i)] += desire * near * std::exp(-d * d / (2 * sigma * sigma));
    }
  }
  // Nothing ahead: back to the middle, where the finish lines up.
  if (!anything) return 0.0f;
  const auto best = std::max_element(score.begin(), score.end()) - score.begin();
  return -widthLimit + 2.0f * widthLimit * static_cast<float>(best) / (kLanes - 1);
}

void Autoplay::Steer(InputState& state) {
  if (!FindRunner()) return;
  if (runStyle_ == AutoplayStyle::Straight) {  // hands off: the runner keeps the middle
    state.pointerHeld = false;
    return;
  }
  if (!state.pointerHeld) {  // put the finger down (this frame moves nothing)
    state.pointerHeld = true;
    if (!tapLifted_) state.pointerPosition = Finger();
    tapLifted_ = false;
    return;
  }
  if (levelStyle_ == AutoplayStyle::Taps && phaseFrames_ % kWalkTapEvery == 0) {
    state.pointerHeld = false;  // lift for one frame, and press again where it was
    tapLifted_ = true;
    return;
  }
  const SteerHabit habit = HabitOf(runStyle_);
  if (--trackAge_ <= 0) {
    LookAtTrack();
    trackAge_ = habit.lookEvery;
    if (habit.jitter > 0)
      jitter_ = std::uniform_real_distribution<float>(-habit.jitter, habit.jitter)(random_);
  }
  const Behaviour::SlideController& slide = *slide_;
  const auto w = static_cast<float>(Platform::Screen::Current().width());
  const float proportion = slide.widthLimit / (slide.speed * w);
  const float t = std::clamp(Platform::Time::deltaTime() * 15.0f, 0.0f, 1.0f);
  if (t <= 0 || proportion <= 0) return;

  const float here = runner_->localPosition().x;
  float target = ChooseLane(*runner_->parent(), slide.widthLimit, habit.lookAhead) + jitter_;
  if (habit.overshoot > 0 && std::abs(target - here) > 0.3f)
    target += habit.overshoot * (target - here);
  target = std::clamp(target, -slide.widthLimit, slide.widthLimit);
  const float error = target - here;
  const float step = std::abs(error) < 0.03f
                         ? 0.0f
                         : std::clamp(error * habit.gain, -habit.maxStep, habit.maxStep);
  // Move the finger so that the slide's smoothing lands on the wanted step this frame.
  const float wanted = step / proportion;
  const float move =
      std::clamp(slideEstimate_ + (wanted - slideEstimate_) / t, -0.08f * w, 0.08f * w);
  const float x = state.pointerPosition.x + move;
  if (x < kFingerMargin * w || x > (1 - kFingerMargin) * w) {
    state.pointerHeld = false;  // lift, and put the finger down in the middle next frame
    return;
  }
  state.pointerPosition.x = x;
  slideEstimate_ += (move - slideEstimate_) * t;
}

void Autoplay::Finale(InputState& state, PlayState run) {
  const bool taps = levelStyle_ == AutoplayStyle::Taps;
  if (run == PlayState::EndWait) {
    if (launched_) {  // pressed: the launch follows in the same frame
      if (taps) state.pointerHeld = false;
      return;
    }
    if (state.pointerHeld) {  // a finger still down from steering does not launch
      state.pointerHeld = false;
      return;
    }
    // The idle style looks at the finish a while first.
    if (levelStyle_ == AutoplayStyle::Idle && phaseFrames_ < pauseFrames_) return;
    state.pointerHeld = true;
    state.pointerPosition = Finger();
    launched_ = true;
    heldFrames_ = 1;
    return;
  }
  if (!FindRunner()) return;
  const Behaviour::PlayController& controller = *controller_;
  if (taps) {
    // The hold as quick taps: every other frame down, until the held frames add up.
    const bool diving = run == PlayState::Swim && !controller.isSwimPoint;
    const int holdFrames = static_cast<int>(std::lround(options_.hold * controller.needTime));
    if (!diving && options_.hold < 1 && heldFrames_ >= holdFrames) {
      state.pointerHeld = false;
      return;
    }
    state.pointerHeld = !state.pointerHeld;
    if (state.pointerHeld && !diving) ++heldFrames_;
    return;
  }
  if (!state.pointerHeld) return;  // once let go, it stays off
  if (run == PlayState::Swim && !controller.isSwimPoint) {
    heldFrames_ = 0;  // the dive: holding changes nothing yet
    if (options_.hold <= 0) state.pointerHeld = false;
    return;
  }
  if (options_.hold >= 1) return;
  const int holdFrames = static_cast<int>(std::lround(options_.hold * controller.needTime));
  if (heldFrames_ >= holdFrames)
    state.pointerHeld = false;
  else
    ++heldFrames_;
}

void Autoplay::ResultWindow(InputState& state, PlayState run) {
  const Platform::Button* button = nullptr;
  if (run == PlayState::Success) {
    const auto panel = Window<UIFramework::SuccessPanel>(Enum::WinEnum::Success);
    button = panel ? panel->Next.get() : nullptr;
  } else if (run == PlayState::Fail) {
    const auto panel = Window<UIFramework::FailPanel>(Enum::WinEnum::Fail);
    button = panel ? panel->Retry.get() : nullptr;
  }
  if (!button) {
    state.pointerHeld = false;
    return;
  }
  if (!ReadyToTap(state, *button, button->IsClickable())) return;
  if (!Tap(state, *button)) return;
  wonLast_ = run == PlayState::Success;
  if (wonLast_) ++levelsWon_;
}

}  // namespace Quorvel::Devtools

#include "devtools/autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/app/clock.h"
#include "platform/app/engine.h"
#include "platform/app/screen.h"
#include "platform/gui/rect_transform.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "runner/play_controller.h"
#include "runner/slide_controller.h"
#include "ui/ui_manager.h"
#include "windows/main_panel.h"
#include "windows/result_panels.h"
#include "world/scene_behaviour.h"
#include "world/scene_manager.h"

namespace Quorvel::Test {
namespace {

using Enum::PlayState;
using Enum::Way;
using Platform::InputState;

// Where the finger rests on the screen, as fractions of its size.
constexpr float kFingerX = 0.5f;
constexpr float kFingerY = 0.3f;
// The finger re-grips at the middle before it would leave this band of the screen.
constexpr float kFingerMargin = 0.04f;
// Frames the bot waits on a fresh start window, as a person takes in the screen.
constexpr int kStartPause = 3;
// How far ahead (world units) the bot plans its line, and how often it looks again.
constexpr float kLookAhead = 20.0f;
constexpr int kTrackRefreshFrames = 6;
constexpr int kLanes = 17;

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

glm::vec2 Finger() {
  const Platform::Screen& screen = Platform::Screen::Current();
  return {kFingerX * static_cast<float>(screen.width()),
          kFingerY * static_cast<float>(screen.height())};
}

}  // namespace

Autoplay::Autoplay(AutoplayOptions options) : options_(options), random_(options.seed) {
  options_.hold = std::clamp(options_.hold, 0.0f, 1.0f);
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
    phase_ = now;
    phaseFrames_ = 0;
    tapPressed_ = false;
    launched_ = false;
    heldFrames_ = 0;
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

void Autoplay::StartWindow(InputState& state) {
  const auto main = Window<UIFramework::MainPanel>(Enum::WinEnum::Main);
  const bool shown = main && main->Mask && main->Mask->IsClickable();
  if (!tapPressed_ && (phaseFrames_ < kStartPause || !shown || state.pointerHeld)) {
    state.pointerHeld = false;
    return;
  }
  if (!shown) return;
  if (!tapPressed_) {
    // A new level gets a new way; a retry plays the same way again.
    if (!way_ || wonLast_) {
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
    againstTheWay_ = runsStarted_ < options_.runsAgainstTheWay;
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

void Autoplay::RefreshTrackView() {
  track_.clear();
  const Manager::SceneManager* scenes = Manager::SceneManager::LiveInstance();
  const Behaviour::SceneBehaviour* level = scenes ? scenes->sceneBehaviour.get() : nullptr;
  if (!level) return;
  for (const auto* container :
       {level->More.get(), level->Less.get(), level->Coin.get(), level->Doors.get()}) {
    if (!container) continue;
    for (const auto& item : Behaviour::SceneBehaviour::GetBehaviours(*container))
      track_.push_back(item);
  }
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

float Autoplay::ChooseLane(const Platform::Transform& follower, float widthLimit) const {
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
  for (const auto& ref : track_) {
    const Behaviour::ObjectBehaviour* item = ref.get();
    if (!item || !item->gameObject().activeInHierarchy()) continue;
    const glm::vec3 at = item->transform().position();
    const float ahead = glm::dot(at - here, forward);
    if (ahead < -0.3f || ahead > kLookAhead) continue;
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
  if (!state.pointerHeld) {  // put the finger down (this frame moves nothing)
    state.pointerHeld = true;
    state.pointerPosition = Finger();
    return;
  }
  if (--trackAge_ <= 0) {
    RefreshTrackView();
    trackAge_ = kTrackRefreshFrames;
  }
  const Behaviour::SlideController& slide = *slide_;
  const auto w = static_cast<float>(Platform::Screen::Current().width());
  const float proportion = slide.widthLimit / (slide.speed * w);
  const float t = std::clamp(Platform::Time::deltaTime() * 15.0f, 0.0f, 1.0f);
  if (t <= 0 || proportion <= 0) return;

  const float target = ChooseLane(*runner_->parent(), slide.widthLimit);
  const float error = target - runner_->localPosition().x;
  const float step = std::abs(error) < 0.03f ? 0.0f : std::clamp(error * 0.3f, -0.18f, 0.18f);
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
  if (run == PlayState::EndWait) {
    if (launched_) return;    // pressed: the launch follows in the same frame
    if (state.pointerHeld) {  // a finger still down from steering does not launch
      state.pointerHeld = false;
      return;
    }
    state.pointerHeld = true;
    state.pointerPosition = Finger();
    launched_ = true;
    heldFrames_ = 1;
    return;
  }
  if (!state.pointerHeld || !FindRunner()) return;  // once let go, it stays off
  const Behaviour::PlayController& controller = *controller_;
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
  if (!tapPressed_ && state.pointerHeld) {
    state.pointerHeld = false;
    return;
  }
  if (run == PlayState::Success) {
    const auto panel = Window<UIFramework::SuccessPanel>(Enum::WinEnum::Success);
    if (!panel || !panel->Next || !panel->Next->IsClickable()) return;
    if (Tap(state, *panel->Next)) {
      ++levelsWon_;
      wonLast_ = true;
    }
  } else if (run == PlayState::Fail) {
    const auto panel = Window<UIFramework::FailPanel>(Enum::WinEnum::Fail);
    if (!panel || !panel->Retry || !panel->Retry->IsClickable()) return;
    if (Tap(state, *panel->Retry)) wonLast_ = false;
  }
}

}  // namespace Quorvel::Test

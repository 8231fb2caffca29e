/*
 * Follows a session on two tracks that meet at the end of a frame. Observe sees messages before
 * their listeners act, so it mostly keeps tallies: coins picked, when the run and the finale
 * began, what a banking should add. AfterFrame holds these against the scene, the store and the
 * log, and makes the new values the baseline for the next frame. It has to come after the last
 * message of its frame, because it clears the flags that live for one frame.
 */
#include "devtools/session_checker.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "core/saturating.h"
#include "devtools/run_summary.h"
#include "flow/config.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/kernel/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/colliders.h"
#include "platform/scene/game_object.h"
#include "world/object_behaviour.h"
#include "world/scene_manager.h"

namespace Quorvel::Devtools {
namespace {

using Enum::MessageType;
using Enum::PlayState;

// Indexed by SessionChecker::Rule, so the names must stand in the enum's order.
constexpr const char* kRuleNames[] = {"run",   "touch",  "coins", "growth", "path",
                                      "store", "layout", "way",   "errors"};
// How far the runner may be off its path's line, other than sideways, while it walks.
constexpr float kOffPath = 0.25f;
// The x10 board's bonus on top of the multiplied coins.
constexpr int kTopBoard = 10;
constexpr int kTopBoardBonus = 100;

// Gates farther than this along the road from the runner are not the ones it is passing.
constexpr float kGateDepth = 3.0f;

PlayState Now() { return Manager::PlayStateManager::Instance().curState(); }

StoredProgress ReadStored() { return {StoredLevel(), StoredCoins()}; }

// How far the runner's centre lies to the side of the gate's volume (0: within it).
float SidewaysOutside(const Behaviour::ObjectBehaviour& gate, const glm::vec3& runner) {
  // Measures along the gate's own right axis, so a turned gate works too. A box 2 wide at scale
  // 1.5 has a half width of 1.5: a runner 2.0 beside the centre gets 0.5, one 1.0 beside it gets
  // 0. Without a box the distance counts from the object's origin.
  const Platform::Transform& t = gate.transform();
  const auto* box = gate.gameObject().GetComponent<Platform::BoxCollider>();
  const float half = box ? 0.5f * box->shape().size.x * std::abs(t.lossyScale().x) : 0.0f;
  const glm::vec3 centre = t.TransformPoint(box ? box->center() : glm::vec3(0.0f));
  const float lateral = std::abs(glm::dot(runner - centre, glm::normalize(t.right())));
  return std::max(0.0f, lateral - half);
}

}  // namespace

SessionChecker::SessionChecker(SessionLimits limits)
    : limits_(limits), errorLinesSeen_(Platform::Log::LinesWritten(Platform::Log::Level::Error)) {
  // The progress and the error count found at construction are the baseline, so earlier events are
  // not held against this session.
  stored_ = ReadStored();
}

void SessionChecker::Report(Rule rule, const std::string& what) {
  // The count goes on past the limit, but from a rule's sixth report on nothing is stored or
  // logged. The return must come before ownErrorLines_ is raised: AfterFrame subtracts that
  // counter from the log's count, so it may cover written lines only.
  const int n = ++reports_[rule];
  if (n > kMaxReportsPerRule) return;
  std::string line =
      fmt::format("session check ({}) at frame {}: {}", kRuleNames[rule], frame_ + 1, what);
  if (n == kMaxReportsPerRule) line += " (further reports of this rule are left out)";
  violations_.push_back(line);
  ++ownErrorLines_;
  Platform::Log::Error(line);
}

void SessionChecker::Observe(const Message::Msg& msg) {
  const int code = msg.Type();
  const PlayState state = Now();
  if (state == PlayState::Wait && (code == static_cast<int>(MessageType::ChooseWay) ||
                                   code == static_cast<int>(MessageType::GetItem)))
    Report(kTouched, fmt::format("message {} while the run waits to start", code));
  if (code == static_cast<int>(MessageType::GetCoin)) {
    if (state == PlayState::Walk) {
      coinsPicked_ = Util::SaturatingAdd(coinsPicked_, 1);
    } else if (!movedOnThisFrame_) {
      Report(kTouched, fmt::format("a coin touched in run state {}", static_cast<int>(state)));
    } else {
      // The store is compared in AfterFrame, since the listeners have not run yet. 12 coins with a
      // multiplier of 3 should add 36; with 10 they should add 12 * 10 + 100 = 220.
      bankedThisFrame_ = true;
      // As the coin counter sums: saturating at the top of the range.
      expectedBank_ = Util::SaturatingAdd(Util::SaturatingMul(coinsPicked_, multiplier_),
                                          multiplier_ == kTopBoard ? kTopBoardBonus : 0);
      coinsPicked_ = 0;
      movedOnThisFrame_ = false;  // one banking per Next; a second coin message is a touch
    }
  }
  // One switch serves codes from several enums, so the cases must not share a number; the compiler
  // refuses a repeated one.
  switch (code) {
    case static_cast<int>(PlayState::Walk):
      running_ = true;
      runOverdue_ = false;
      offPathReported_ = false;
      runStart_ = frame_ + 1;
      launch_ = 0;
      break;
    case static_cast<int>(Enum::AniamtionMsg::AnimationFly):
    case static_cast<int>(Enum::AniamtionMsg::AnimationSwim):
      // running_ stays true, so the bound of the whole run goes on counting beside the finale's
      // own.
      launch_ = frame_ + 1;
      break;
    case static_cast<int>(PlayState::Success):
      if (msg.Data().Is<int>()) multiplier_ = msg.Data().As<int>();
      running_ = false;
      launch_ = 0;
      break;
    case static_cast<int>(PlayState::Fail):
      running_ = false;
      launch_ = 0;
      break;
    case static_cast<int>(MessageType::NextLevel):
      movedOnThisFrame_ = true;
      break;
    case static_cast<int>(MessageType::ReachEnd):
      if (msg.Data().Is<int>() && std::abs(msg.Data().As<int>()) > Data::Config::TotalProgress)
        Report(kGrowth, fmt::format("judged growth {}", msg.Data().As<int>()));
      break;
    case static_cast<int>(MessageType::ChooseWay):
      CheckWayGate(msg);
      break;
    default:
      break;
  }
}

void SessionChecker::CheckWayGate(const Message::Msg& msg) {
  if (!msg.Data().Is<int>()) return;  // the bus reports a wrong payload itself
  const bool chosenFly = msg.Data().As<int>() >= 0;
  const Manager::SceneManager* scenes = Manager::SceneManager::LiveInstance();
  const Behaviour::SceneBehaviour* level = scenes ? scenes->sceneBehaviour.get() : nullptr;
  const Behaviour::PlayerBehaviour* player = player_.get();
  if (!level || !level->Doors || !player) return;
  const glm::vec3 runner = player->transform().position();
  // The nearest side of each way's gates at the runner's place on the road.
  float outside[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  for (const Behaviour::ObjectBehaviour* gate :
       level->Doors->gameObject().GetComponentsInChildren<Behaviour::ObjectBehaviour>()) {
    if (!gate->IsGate() || !gate->ChooseDoor) continue;
    const Platform::Transform& t = gate->transform();
    if (std::abs(glm::dot(runner - t.position(), glm::normalize(t.forward()))) > kGateDepth)
      continue;
    // Slot 0 is Fly (point 0 or more) and slot 1 is Swim, the same sign rule as for the message's
    // payload.
    float& side = outside[gate->point >= 0 ? 0 : 1];
    side = std::min(side, SidewaysOutside(*gate, runner));
  }
  const float mine = outside[chosenFly ? 0 : 1], other = outside[chosenFly ? 1 : 0];
  if (mine == std::numeric_limits<float>::max()) return;  // no gate of that way here to judge by
  // A tie is reported as well: a runner within both gates has 0 on both sides. If the other way
  // has no gate nearby, its distance is still the largest float and the choice passes.
  if (other <= mine)
    Report(kWay, fmt::format("the {} gate was taken while the runner's centre was {:.2f} to the "
                             "side of it and {:.2f} of the other way's gate",
                             chosenFly ? "Fly" : "Swim", mine, other));
}

void SessionChecker::CheckFreshLayout() {
  const Manager::SceneManager* scenes = Manager::SceneManager::LiveInstance();
  Behaviour::SceneBehaviour* level = scenes ? scenes->sceneBehaviour.get() : nullptr;
  if (!level) return;
  // A layout is judged once, in the first frame it is seen, as items may be switched off later by
  // being picked up. A relaid level can be the same object, so the layout count is compared too.
  if (level == levelSeen_.get() && scenes->layoutCount == layoutSeen_) return;
  levelSeen_ = level;
  layoutSeen_ = scenes->layoutCount;
  int missing = 0;
  std::string first;
  for (const auto* container : {level->More.get(), level->Less.get(), level->Coin.get()}) {
    if (!container) continue;
    for (const Behaviour::ObjectBehaviour* item :
         container->gameObject().GetComponentsInChildren<Behaviour::ObjectBehaviour>(true)) {
      if (!item->IsPickup() && !item->IsCoin()) continue;
      const Platform::GameObject& object = item->gameObject();
      const auto* collider = object.GetComponent<Platform::Collider>();
      if (object.activeInHierarchy() && collider && collider->isActiveAndEnabled()) continue;
      if (missing++ == 0) first = object.name();
    }
  }
  if (missing > 0)
    Report(kFreshLayout,
           fmt::format("{} pickup(s) or coin(s) of the freshly laid level are switched off or "
                       "untouchable (the first: '{}')",
                       missing, first));
}

void SessionChecker::AfterFrame(std::uint64_t frame) {
  frame_ = frame - 1;  // reports name the frame just stepped
  if (!player_) {
    Platform::Engine* engine = Platform::Engine::CurrentOrNull();
    Platform::GameObject* runner = engine ? engine->scene().FindWithTag("Player") : nullptr;
    if (runner) player_ = runner->GetComponent<Behaviour::PlayerBehaviour>();
  }
  if (const Behaviour::PlayerBehaviour* player = player_.get()) {
    if (std::abs(player->Progress) > Data::Config::TotalProgress)
      Report(kGrowth, fmt::format("growth value {}", player->Progress));
    // x is left out because the sideways offset is free to change. The flag keeps one departure
    // from being reported frame after frame; the next Walk message clears it.
    const glm::vec3 off = player->transform().localPosition();
    if (Now() == PlayState::Walk && !offPathReported_ &&
        (std::abs(off.y) > kOffPath || std::abs(off.z) > kOffPath)) {
      offPathReported_ = true;
      Report(kOnPath, fmt::format("the walking runner is off its path by ({:.2f}, {:.2f}) up "
                                  "and along",
                                  off.y, off.z));
    }
  }

  // With a limit of 9000, a run started at frame 100 is reported after frame 9101, the first with
  // a difference above 9000.
  if (running_ && !runOverdue_ &&
      frame - runStart_ > static_cast<std::uint64_t>(limits_.runFrames)) {
    runOverdue_ = true;
    Report(kRunBound, fmt::format("the run that started at frame {} has not ended after {} frames",
                                  runStart_, limits_.runFrames));
  }
  if (launch_ && frame - launch_ > static_cast<std::uint64_t>(limits_.finaleFrames)) {
    Report(kRunBound, fmt::format("the finale launched at frame {} has not reached a board after "
                                  "{} frames",
                                  launch_, limits_.finaleFrames));
    launch_ = 0;
  }

  const StoredProgress now = ReadStored();
  if (const auto lost = ProgressLost(stored_, now)) Report(kStore, *lost);
  // A stored total of 50 and a banking of 36 must now read 86. stored_ moves on after both checks,
  // as both need the total from before this frame.
  if (bankedThisFrame_ && now.coins != Util::SaturatingAdd(stored_.coins, expectedBank_))
    Report(kCoins,
           fmt::format("the banking added {} coins to the stored total, not {}",
                       static_cast<std::int64_t>(now.coins) - stored_.coins, expectedBank_));
  bankedThisFrame_ = false;
  stored_ = now;

  CheckFreshLayout();

  // With 10 lines seen before, 2 reports of the checker's own since and 13 lines now, one line
  // came from elsewhere. The count is read again afterwards because the report just made may have
  // written a line itself; that line is then in the baseline, and the own count can restart at 0.
  const std::uint64_t errors = Platform::Log::LinesWritten(Platform::Log::Level::Error);
  if (errors > errorLinesSeen_ + ownErrorLines_)
    Report(kErrors,
           fmt::format("{} error line(s) written", errors - errorLinesSeen_ - ownErrorLines_));
  errorLinesSeen_ = Platform::Log::LinesWritten(Platform::Log::Level::Error);
  ownErrorLines_ = 0;
  movedOnThisFrame_ = false;
  // Undoes the step back at the top, so that messages observed next are reported under frame + 1.
  frame_ = frame;
}

}  // namespace Quorvel::Devtools

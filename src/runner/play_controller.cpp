/*
 * Drives the runner from the start of the path to the board that ends the run. OnCreate subscribes
 * to the bus, whose messages start the walk, allow the finale and reset the run; OnUpdate then
 * runs the block that belongs to the current play state. While walking, the path follower on the
 * parent does the moving; Launch detaches the path, and from there FlyBlock or SwimBlock moves the
 * runner itself by a fixed amount per update. Start, End, needTime and the two speeds are worked
 * out once per finale and must be set before its movement begins. Flight normally ends through a
 * collision and the swim through a ray, and both arrive at Touch and Completed.
 */
#include "runner/play_controller.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/extend.h"
#include "core/message/message_manager.h"
#include "flow/config.h"
#include "flow/enums.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/input/input.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tweens.h"
#include "runner/slide_controller.h"
#include "world/scene_manager.h"

namespace Quorvel::Behaviour {

using Data::Config;
using Enum::AniamtionMsg;
using Enum::MessageType;
using Enum::PlayState;
using Enum::Way;
using Manager::PlayStateManager;
using Message::MessageManager;
using Message::Msg;
using Message::MsgDeletege;
using Platform::Input;
using Platform::Transform;

namespace {

bool Held(const Input& input) { return input.GetTap() || input.GetPointer(); }
bool WentDown(const Input& input) { return input.GetTapDown() || input.GetPointerDown(); }

SceneBehaviour& Layout() { return Manager::SceneManager::Instance().sceneBehaviour.Require(); }

// A board without a MeshRenderer just does not blink; Touch still goes on to end the run.
void BlinkBoard(Platform::GameObject& board) {
  auto* renderer = board.GetComponent<Platform::MeshRenderer>();
  if (!renderer) return;
  // Its own copy, so boards sharing the material stay as they are.
  std::shared_ptr<Platform::Material> material = renderer->material();
  // Endless, so it must end with the board: the renderer owns it, and the completion action
  // holds the material weakly so that the tween stays its only extra holder.
  std::weak_ptr<Platform::Material> blinking = material;
  Platform::Tweens::MaterialColor(material, Platform::Material::kMainColor, {0, 0, 0, 1},
                                  PlayController::kBlinkSeconds, renderer)
      .SetLoops(-1, Platform::LoopType::Yoyo)
      .OnComplete([blinking] {
        if (std::shared_ptr<Platform::Material> m = blinking.lock())
          Platform::Tweens::MaterialColor(std::move(m), Platform::Material::kMainColor,
                                          {1, 1, 1, 1}, PlayController::kBlinkSeconds);
      });
}

}  // namespace

void PlayController::OnCreate() {
  Transform* carrier = transform().parent();
  splineController =
      carrier ? carrier->gameObject().GetComponent<Platform::PathFollower>() : nullptr;
  if (auto* slide = gameObject().GetComponent<SlideController>()) {
    // The callback keeps a Ref and asks it on each call, so a null result skips the steering
    // instead of using a stale pointer.
    Platform::Ref<SlideController> steering(slide);
    OnSlideController.emplace_back([steering] {
      if (SlideController* s = steering.get()) s->OnSlideController();
    });
  }

  MessageManager& bus = MessageManager::Instance();
  bus.RegisterListener(PlayState::Walk, MsgDeletege(this, &PlayController::Walk));
  bus.RegisterListener(MessageType::AfterEnd, MsgDeletege(this, &PlayController::AfterEnd));
  bus.RegisterListener(MessageType::ReTry, MsgDeletege(this, &PlayController::ReTry));
  // A new level needs the same reset as a retry, so both messages share one handler.
  bus.RegisterListener(MessageType::NextLevel, MsgDeletege(this, &PlayController::ReTry));
  bus.RegisterListener(MessageType::GetForword, MsgDeletege(this, &PlayController::GetForword));

  Platform::PathFollower& follower = Follower();
  follower.speed = 0;
  follower.SetRelativePosition(Config::StartPosition);
  follower.SetOffsetRadius(Config::WalkOffsetRadius);
}

void PlayController::Walk(const Msg&) { Follower().speed = Config::WalkSpeed; }

// The message must carry an int, the signed growth value; only its magnitude matters to the
// finale. continue_ is what lets WalkBlock enter EndWait at the end of the path and keeps
// FailBlock from stopping the runner.
void PlayController::AfterEnd(const Msg& msg) {
  continue_ = true;
  Follower().speed = Config::WalkSpeed;
  Progress = std::abs(msg.Data().As<int>());
}

// Clears the flags that make a step happen once per run: isClicked for the first press, once and
// isSwimPoint for the dive. Left set, they would let the next finale skip those steps.
void PlayController::ReTry(const Msg&) {
  HoldStill();
  continue_ = false;
  isClicked = false;
  isSwimPoint = false;
  once = false;
  ResetRender();
  Platform::PathFollower& follower = Follower();
  follower.SetRelativePosition(Config::StartPosition);
  follower.SetOffsetRadius(Config::WalkOffsetRadius);
}

// The finale compares this text with "z" and "x" to choose the axis it moves along.
void PlayController::GetForword(const Msg& msg) { forword = msg.Data().As<std::string>(); }

// Undoes any shift or turn the model has picked up relative to the runner. The finale calls it on
// every update before moving, so the swim's ray starts from a settled pose.
void PlayController::ResetRender() {
  Transform& render = Render();
  render.SetLocalPosition({0, -0.9f, 0});
  render.SetLocalRotation(glm::quat(1, 0, 0, 0));
}

// Rounds the magnitude up to whole boards, then clamps to the row. A growth of 2 * kGrowthPerBoard
// gives k = 2 and index 1, one point more gives index 2, and 0 still aims at index 0. With only
// two boards, anything larger stays at index 1.
std::size_t PlayController::TargetBoard(int progress, std::size_t boards) {
  if (boards == 0) throw std::invalid_argument("PlayController: the finish has no boards");
  // Widened before taking the absolute value, because the smallest int has no positive counterpart
  // in int.
  const long long magnitude = std::llabs(static_cast<long long>(progress));
  const long long k = magnitude / kGrowthPerBoard + (magnitude % kGrowthPerBoard != 0 ? 1 : 0);
  const long long index = std::clamp<long long>(k, 1, static_cast<long long>(boards)) - 1;
  return static_cast<std::size_t>(index);
}

// Returns how many updates the finale lasts, and also sets Start and End to the coordinates of the
// first board and of the board earned by Progress. So Progress must be known before the call, and
// the speeds may only be computed after it.
float PlayController::GetNeedTime() {
  SceneBehaviour& layout = Layout();
  const std::vector<float>& positions = layout.Positions;
  if (positions.empty())
    throw std::invalid_argument("PlayController: level '" + layout.gameObject().name() +
                                "' has no boards");
  Start = positions.front();
  End = positions[TargetBoard(Progress, positions.size())];

  const glm::vec3 p = transform().position();
  float d = 0;
  if (Manager::GameManager::Instance().way == Way::Swim) {
    const Transform& g = layout.SwimGO.Require().transform().GetChild(0);
    const glm::vec3 s = SceneBehaviour::GOSize(g);
    const glm::vec3 gp = g.position();
    d = forword == "z" ? p.z - (gp.z - s.z / 2) - 3 : (gp.x - s.x / 2) - 3 - p.x;
  } else {
    const Transform& g = layout.FlyGO.Require().transform().GetChild(0);
    const glm::vec3 s = SceneBehaviour::GOSize(g);
    // Measures down to 3 units above the lower edge of the object. From p.y = 40, with a centre at
    // 10 and a height of 20, the edge is at 0 and d is 37; at a Speed of 0.5 that makes 74
    // updates.
    d = p.y - (g.position().y - s.y / 2) - 3;
  }
  return d / Speed;
}

void PlayController::OnUpdate() {
  const PlayStateManager& states = PlayStateManager::Instance();
  // Off the finale the path carries the runner; a push out of a board must not carry over.
  if (states.curState() != PlayState::Fly && states.curState() != PlayState::Swim) HoldStill();
  // The state is read again for each test, so a switch made in one block takes effect in the
  // blocks below it during the same update: a press can launch the runner and also make its first
  // flight step.
  if (states.curState() == PlayState::Walk) WalkBlock();
  if (states.curState() == PlayState::Fail) FailBlock();
  if (states.curState() == PlayState::EndWait) EndWaitBlock();
  if (states.curState() == PlayState::Fly && !FlyBlock()) return;
  if (states.curState() == PlayState::Swim) SwimBlock();
}

void PlayController::WalkBlock() {
  for (const auto& callback : OnSlideController) callback();
  Manager::SceneManager& scenes = Manager::SceneManager::Instance();
  MessageManager::Instance().SendMsg(
      static_cast<int>(MessageType::UpdateUIPos),
      scenes.WorldToUGUI(transform().position() + transform().up() * kUIHeight));
  Platform::PathFollower& follower = Follower();
  // Reaching the end is not enough: without continue_ the runner stays in Walk. The false sent
  // here marks the arrival, and EndWaitBlock sends true on the first press.
  if (follower.relativePosition() >= 1.0f && continue_) {
    PlayStateManager::Instance().Switch(PlayState::EndWait);
    MessageManager::Instance().SendMsg(static_cast<int>(PlayState::EndWait), false);
    follower.speed = 0;
  }
}

// After a failure the runner keeps following the path up to JudgePosition and stops there, unless
// AfterEnd has allowed it to continue.
void PlayController::FailBlock() {
  Platform::PathFollower& follower = Follower();
  if (follower.relativePosition() >= Layout().JudgePosition && !continue_) follower.speed = 0;
}

// Launching needs a press that began in this state, so a finger still held down from the walk does
// not set the runner off.
void PlayController::EndWaitBlock() {
  const Input& input = Input::Current();
  if (WentDown(input) && !isClicked) {
    MessageManager& bus = MessageManager::Instance();
    bus.SendMsg(static_cast<int>(PlayState::EndWait), true);
    isClicked = true;
    bus.SendMsg(static_cast<int>(MessageType::UpdateUIPos));
  }
  if (Held(input) && isClicked) Launch();
}

// Flight speeds are fixed here, but the swim's wait for DownSwim because they depend on the height
// reached after the dive.
void PlayController::Launch() {
  SceneBehaviour& layout = Layout();
  if (layout.Positions.empty()) {
    // Nothing to aim at: no finale, and the run still ends.
    Util::Tools::Extend::Error("PlayController: level '" + layout.gameObject().name() +
                               "' has no boards to aim at; the run ends with multiplier 1");
    Completed();
    return;
  }
  // The parent stays where it is; from now on the runner itself is moved.
  Follower().SetPath(nullptr);
  MessageManager& bus = MessageManager::Instance();
  if (Manager::GameManager::Instance().way == Way::Fly) {
    PlayStateManager::Instance().Switch(PlayState::Fly);
    bus.SendMsg(static_cast<int>(AniamtionMsg::AnimationFly));
    needTime = GetNeedTime();
    const glm::vec3 p = transform().position();
    if (forword == "z") {
      // StartSpeed is the step that ends at the first board and EndSpeed the one that ends at the
      // earned board. From p.z = 40 with needTime 60, Start = 100 gives 1 per update and End = 160
      // gives 2, so holding for only part of the flight lands in between.
      StartSpeed = (Start - p.z) / needTime;
      EndSpeed = (End - p.z) / needTime;
    } else if (forword == "x") {
      StartSpeed = (Start - p.x) / needTime;
      EndSpeed = (End - p.x) / needTime;
    }
  } else {
    PlayStateManager::Instance().Switch(PlayState::Swim);
    bus.SendMsg(static_cast<int>(AniamtionMsg::AnimationSwim));
  }
}

// Spreads the cost over the flight: with Progress 120 and needTime 60 each held update costs 2, so
// holding throughout spends the full 120.
void PlayController::SendCost() const {
  MessageManager::Instance().SendMsg(static_cast<int>(MessageType::Cost),
                                     static_cast<float>(Progress) / needTime);
}

// Falls by Speed on each update while the forward step depends on whether input is held. Returns
// false when it makes no move, either because the run has just ended or because the runner has
// reached End on the x axis.
bool PlayController::FlyBlock() {
  const bool held = Held(Input::Current());
  const float step = held ? EndSpeed : StartSpeed;
  ResetRender();
  if (MissedTheRow(Way::Fly)) {
    EndOnNearestBoard(Way::Fly);
    return false;
  }
  Transform& t = transform();
  const glm::vec3 p = t.position();
  if (forword == "z") {
    if (held) SendCost();
    t.SetPosition({p.x, p.y - Speed, p.z + step});
  } else if (forword == "x") {
    if (p.x >= End) return false;
    if (held) SendCost();
    t.SetPosition({p.x + step, p.y - Speed, p.z});
  }
  // Once something lies within kGravityRay below, physics takes over the fall so that a real
  // collision can follow; OnCollisionEnter and HoldStill switch gravity off again.
  auto& physics = Platform::Engine::Current().Get<Platform::PhysicsWorld>();
  if (physics.Raycast(t.position(), {0, -1, 0}, kGravityRay))
    if (auto* body = gameObject().GetComponent<Platform::Rigidbody>()) body->useGravity = true;
  return true;
}

void PlayController::SwimBlock() {
  const bool held = Held(Input::Current());
  const float step = held ? EndSpeed : StartSpeed;
  ResetRender();
  if (!isSwimPoint) {
    // The dive runs as a task over many updates; without this flag each update would start another
    // one and the runner would sink several times too fast.
    if (once) return;
    once = true;
    DownSwim();
    if (!isSwimPoint) return;
  }
  if (MissedTheRow(Way::Swim)) {
    EndOnNearestBoard(Way::Swim);
    return;
  }
  // The roles are swapped compared with flight: Speed carries the runner forward, and the step
  // chosen by the input takes it down.
  Transform& t = transform();
  const glm::vec3 p = t.position();
  if (forword == "z") {
    if (held) SendCost();
    t.SetPosition({p.x, p.y - step, p.z - Speed});
  } else if (forword == "x") {
    if (held) SendCost();
    t.SetPosition({p.x + Speed, p.y - step, p.z});
  }

  const Transform& model = Render().GetChild(0);
  auto& physics = Platform::Engine::Current().Get<Platform::PhysicsWorld>();
  const auto hit = physics.Raycast(model.position(), model.right());
  if (!hit || !hit->collider) return;
  Platform::GameObject& board = hit->gameObject();
  // An object with this name neither starts the animation nor ends the run.
  if (board.name() == kChazi) return;
  if (hit->distance < kChaDistance)
    MessageManager::Instance().SendMsg(static_cast<int>(AniamtionMsg::AnimationCha));
  if (hit->distance < kTouchDistance) Touch(board);
}

// Sinks the runner by kDiveDepth, then sets up the swim. After n steps it has sunk n(n + 1) /
// 2000, so a depth of 1 would take 45 steps: 0.99 after 44, 1.035 after 45.
void PlayController::DownSwim() {
  const float target = transform().position().y - kDiveDepth;
  int i = 1;
  // The lambda is mutable so that i keeps counting between calls; returning true asks for another
  // step and false ends the task.
  Platform::Engine::Current().tasks().Start(*this, [this, target, i]() mutable {
    Transform& t = transform();
    const glm::vec3 p = t.position();
    if (p.y >= target) {
      // The sinking accelerates: 0.001 in the first step, 0.002 in the second...
      t.SetPosition({p.x, p.y - static_cast<float>(i) / 1000.0f, p.z});
      ++i;
      return true;
    }
    needTime = GetNeedTime();
    // The descent is measured from the model and not from the runner's origin, because the ray
    // that finds the boards also starts at the model.
    const float renderY = Render().position().y;
    StartSpeed = (renderY - Start) / needTime;
    EndSpeed = (renderY - End) / needTime;
    isSwimPoint = true;
    return false;
  });
}

// Accepts a name only if all of it is a decimal integer that fits an int: "10" gives 10, while
// "10x", "+3" and an empty name give nothing.
std::optional<int> PlayController::Multiplier(std::string_view name) {
  int value = 0;
  const char* end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(name.data(), end, value);
  if (name.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A board whose name is not a number blinks and is logged, but the run goes on.
void PlayController::Touch(Platform::GameObject& board) {
  BlinkBoard(board);
  const std::optional<int> mul = Multiplier(board.name());
  if (!mul) {
    Util::Tools::Extend::Error("PlayController: board '" + board.name() +
                               "' is not named by a multiplier");
    return;
  }
  Completed(*mul);
}

// The single exit of a finished run. Leaving Fly or Swim also stops OnUpdate from moving the
// runner and makes OnCollisionEnter ignore further contacts, so a second board cannot count.
void PlayController::Completed(int mul) {
  if (mul == 10) Layout().PlayBXFX(Manager::GameManager::Instance().way);
  HoldStill();
  Follower().speed = 0;
  PlayStateManager::Instance().Switch(PlayState::Success);
  MessageManager::Instance().SendMsg(static_cast<int>(PlayState::Success), mul);
}

// Gives null when the level has no row of that name, which both callers check.
const Transform* PlayController::BoardRow(Way way) {
  SceneBehaviour& layout = Layout();
  const bool fly = way == Way::Fly;
  return (fly ? layout.FlyGO : layout.SwimGO)
      .Require()
      .transform()
      .Find(fly ? "FlyMul" : "SwimMul");
}

std::vector<Transform*> PlayController::Boards(Way way) {
  const Transform* row = BoardRow(way);
  std::vector<Transform*> boards;
  if (!row) return boards;
  // Child 0 is left out; MissedTheRow skips it too, and the two must agree on what counts as a
  // board.
  for (int i = 1; i < row->childCount(); ++i) boards.push_back(&row->GetChild(i));
  return boards;
}

bool PlayController::MissedTheRow(Way way) const {
  // Every finale frame asks: read the row in place rather than list it.
  const Transform* row = BoardRow(way);
  if (!row || row->childCount() < 2) return false;
  // low and high are taken per component, so they are the corners of a box around the board
  // positions and may mix coordinates of different boards.
  glm::vec3 low = row->GetChild(1).position(), high = low;
  for (int i = 2; i < row->childCount(); ++i) {
    low = glm::min(low, row->GetChild(i).position());
    high = glm::max(high, row->GetChild(i).position());
  }
  const glm::vec3 p = transform().position();
  // With boards at heights 2, 5 and 9, the row counts as missed once the runner is more than
  // kMissedRow below 2.
  if (way == Way::Fly) return p.y < low.y - kMissedRow;
  // The swim advances along -z on the "z" axis and along +x on the "x" axis.
  if (forword == "z") return p.z < low.z - kMissedRow;
  if (forword == "x") return p.x > high.x + kMissedRow;
  return false;
}

// Skips boards that Touch could not turn into a multiplier, so a board returned from here does end
// the run. Squared distances are enough for comparing, a tie keeps the earlier board, and null
// means no board qualified.
Transform* PlayController::NearestBoard(const std::vector<Transform*>& boards,
                                        const glm::vec3& point) {
  Transform* nearest = nullptr;
  float best = 0;
  for (Transform* b : boards) {
    if (!Multiplier(b->gameObject().name())) continue;
    const glm::vec3 d = b->position() - point;
    const float distance = glm::dot(d, d);
    if (!nearest || distance < best) {
      nearest = b;
      best = distance;
    }
  }
  return nearest;
}

// Makes sure a runner that passed the whole row still finishes, instead of moving on without end.
void PlayController::EndOnNearestBoard(Way way) {
  const std::string level = Layout().gameObject().name();
  Transform* board = NearestBoard(Boards(way), transform().position());
  if (!board) {
    Util::Tools::Extend::Error("PlayController: the runner missed the boards of level '" + level +
                               "' and none is named by a multiplier; the run ends with 1");
    Completed();
    return;
  }
  Util::Tools::Extend::Warn("PlayController: the runner missed every board of level '" + level +
                            "'; the run ends on the nearest, board '" + board->gameObject().name() +
                            "'");
  Touch(board->gameObject());
}

// Clears the velocity as well as gravity, since a body without gravity would keep drifting at the
// speed it had.
void PlayController::HoldStill() {
  if (auto* body = gameObject().GetComponent<Platform::Rigidbody>()) {
    body->useGravity = false;
    body->velocity = glm::vec3(0.0f);
  }
}

void PlayController::OnCollisionEnter(const Platform::Collision& collision) {
  // Contacts count only in flight; the swim detects its boards with the ray in SwimBlock.
  if (PlayStateManager::Instance().curState() != PlayState::Fly) return;
  if (auto* body = gameObject().GetComponent<Platform::Rigidbody>()) body->useGravity = false;
  if (!collision.other) return;
  Touch(collision.gameObject());
}

}  // namespace Quorvel::Behaviour

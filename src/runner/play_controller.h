#pragma once
// PlayController: moves the runner. During the walk the path follower carries it and the
// steering runs once per frame; at the end of the path it waits for the player's press; then
// it leaves the path and flies down onto, or dives across to, a row of multiplier boards. The
// board it aims at follows from the growth value and from how long the press is held; the
// board it touches gives the multiplier of the run's success.
//
// The finale moves by fixed steps per frame, not per second: needTime counts frames.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message/msg.h"
#include "flow/enums.h"
#include "platform/path/path_follower.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/transform.h"

namespace Quorvel::Behaviour {

class PlayController final : public Platform::Component {
  QUORVEL_COMPONENT(PlayController)

 public:
  static constexpr float kUIHeight = 1.7f;
  static constexpr float kGravityRay = 4.0f;
  static constexpr float kChaDistance = 3.5f;
  static constexpr float kTouchDistance = 2.5f;
  static constexpr float kDiveDepth = 12.0f;
  static constexpr float kBlinkSeconds = 0.2f;
  static constexpr int kGrowthPerBoard = 20;
  // How far past its row of boards (below it in the flight, beyond it along the swim) the
  // runner has missed every board for certain, in world units from the boards' centres.
  static constexpr float kMissedRow = 3.0f;
  static constexpr const char* kChazi = "chazi";

  Platform::Ref<Platform::PathFollower> splineController;
  std::vector<std::function<void()>> OnSlideController;
  // `continue` in the game's vocabulary: passed the judge point, walks on to the end.
  bool continue_ = false;
  bool isClicked = false;
  bool isSwimPoint = false;
  bool once = false;
  int Progress = 0;
  float Speed = 0.04f;
  float Start = 0;
  float End = 0;
  float StartSpeed = 0;
  float EndSpeed = 0;
  std::string forword;
  float needTime = 0;

  void Walk(const Message::Msg& msg);
  void AfterEnd(const Message::Msg& msg);
  void ReTry(const Message::Msg& msg);
  void GetForword(const Message::Msg& msg);

  // Index into the boards' positions of the board that growth magnitude `progress` aims at:
  // one board per 20 points, rounded up; the last board when the row is shorter than that.
  static std::size_t TargetBoard(int progress, std::size_t boards);
  // Sets Start and End; the number of frames of the finale trajectory.
  float GetNeedTime();
  void ResetRender();
  // Starts the dive of the swim finale on the engine's task runner.
  void DownSwim();
  void Completed(int mul = 1);
  // The board of `boards` with a multiplier for a name that lies nearest to `point`; nullptr
  // when none has one.
  static Platform::Transform* NearestBoard(const std::vector<Platform::Transform*>& boards,
                                           const glm::vec3& point);

  // A board's multiplier: its object name in decimal digits; nullopt otherwise.
  static std::optional<int> Multiplier(std::string_view name);

  void OnCollisionEnter(const Platform::Collision& collision) override;

  void Fields(Platform::FieldVisitor& v) override { v("Speed", Speed); }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void WalkBlock();
  void FailBlock();
  void EndWaitBlock();
  // False when the frame ends inside the block.
  bool FlyBlock();
  void SwimBlock();
  void Launch();
  void SendCost() const;
  // Blinks the board and completes with its multiplier (a bad name is logged).
  void Touch(Platform::GameObject& board);
  // The boards of the finish of `way`, in row order.
  // The row of the way's boards (its first child is not a board), or nullptr.
  static const Platform::Transform* BoardRow(Enum::Way way);
  static std::vector<Platform::Transform*> Boards(Enum::Way way);
  // True when the runner has passed the boards of `way`'s finish without touching one: below
  // the flight's row, beyond the swim's along its advance. The finale would go on for ever.
  bool MissedTheRow(Enum::Way way) const;
  // Ends a finale that missed its row on the board nearest to the runner.
  void EndOnNearestBoard(Enum::Way way);
  // No velocity and no gravity: the body never moves the runner by itself outside a finale.
  void HoldStill();

  Platform::PathFollower& Follower() const { return splineController.Require(); }
  Platform::Transform& Render() const { return transform().GetChild(1); }
};

}  // namespace Quorvel::Behaviour

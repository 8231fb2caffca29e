#pragma once
// SessionChecker: what must hold after every frame of a whole session, however it is played.
// It reads the messages on the bus (as an observer, before their listeners), the run state,
// the scene and the store, and reports each broken rule once per kind and run:
//
//   - every run ends in success or failure within a bound of frames (and a finale within a
//     tighter one);
//   - nothing is touched while the run waits to start (no pickup, gate or coin message in
//     Wait), and no coin outside the walk (the only other coin message is the banking that
//     the Next button sends right after moving on);
//   - a banking adds exactly the coins of the runs since the last one, times the board's
//     multiplier (and 100 more for the x10 board);
//   - the growth value stays within its bounds;
//   - while the path carries the runner, it stays on the path (only its sideways offset
//     moves it off the path's line);
//   - the stored level never goes down, and the coins never while the level stays;
//   - every pickup and coin of a freshly laid level is active and touchable;
//   - a way chosen at the gate is the way of the gate the runner is in (not a neighbour it
//     brushes);
//   - no error line is written (other than the checker's own reports).
//
// Reports are error lines of the log, so a session that breaks a rule fails as any error does.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/message/msg.h"
#include "devtools/stored_progress.h"
#include "flow/enums.h"
#include "platform/scene/ref.h"
#include "runner/player_behaviour.h"
#include "world/scene_behaviour.h"

namespace Quorvel::Devtools {

struct SessionLimits {
  // From the start of the walk to success or failure.
  int runFrames = 9000;
  // From the launch to the board.
  int finaleFrames = 3000;
};

class SessionChecker {
 public:
  explicit SessionChecker(SessionLimits limits = {});

  // Every message, before its listeners run.
  void Observe(const Message::Msg& msg);
  // After every frame, `frame` being the frame just stepped.
  void AfterFrame(std::uint64_t frame);

  // What was reported, in order (the first few of each kind; see kMaxReportsPerRule).
  const std::vector<std::string>& violations() const { return violations_; }
  static constexpr int kMaxReportsPerRule = 5;

 private:
  enum Rule {
    kRunBound,
    kTouched,
    kCoins,
    kGrowth,
    kOnPath,
    kStore,
    kFreshLayout,
    kWay,
    kErrors,
    kRules
  };

  void Report(Rule rule, const std::string& what);
  void CheckFreshLayout();
  void CheckWayGate(const Message::Msg& msg);

  SessionLimits limits_;
  std::uint64_t frame_ = 0;
  std::vector<std::string> violations_;
  int reports_[kRules] = {};
  std::uint64_t ownErrorLines_ = 0;
  std::uint64_t errorLinesSeen_ = 0;

  // The run in progress.
  bool running_ = false;
  bool runOverdue_ = false;
  bool offPathReported_ = false;
  std::uint64_t runStart_ = 0;
  std::uint64_t launch_ = 0;  // 0: not launched
  bool movedOnThisFrame_ = false;

  // Coins picked up since the last banking, the multiplier of the last success, and the
  // banking of this frame (checked against the store once the frame is over).
  int coinsPicked_ = 0;
  int multiplier_ = 1;
  bool bankedThisFrame_ = false;
  int expectedBank_ = 0;

  StoredProgress stored_;
  int layoutSeen_ = -1;
  Platform::Ref<Behaviour::SceneBehaviour> levelSeen_;
  Platform::Ref<Behaviour::PlayerBehaviour> player_;
};

}  // namespace Quorvel::Devtools

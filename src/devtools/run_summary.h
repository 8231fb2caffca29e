#pragma once
// RunSummary: what each run of a session came to, read off the bus (through the message
// trace's observer, never as a listener) and the store: the way chosen at the gate, the
// growth judged at the judge position, the board's multiplier, the coins banked and the
// level reached. A run ends at its failure (106) or, after a success, when Next has moved
// on (9) and the coins have been banked (4), which EndFrame reads from the store.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/message/msg.h"
#include "flow/enums.h"

namespace Quorvel::Devtools {

struct LevelSummary {
  int level = 0;  // the stored level the run was played on
  bool success = false;
  std::optional<Enum::Way> way;   // chosen at the way-choosing gate
  std::optional<int> growth;      // at the judge position
  std::optional<int> multiplier;  // of the board that ended the run
  int coinsBanked = 0;
  int coinTotal = 0;
  int levelReached = 0;  // the stored level after the run
};

// "level 2 Fly: growth 80 at the judge, board x4, coins banked 36 (total 50), level reached 3"
std::string DescribeSummary(const LevelSummary& summary);
// The log's line for a level: "level 2: way Fly, won, board x4, coins banked 36, total 50".
std::string LevelLogLine(const LevelSummary& summary);

class RunSummary {
 public:
  using Sink = std::function<void(const LevelSummary&)>;
  explicit RunSummary(Sink sink) : sink_(std::move(sink)) {}

  void Observe(const Message::Msg& msg);
  // After each frame: finishes a run whose Next has been pressed (its coins are banked by now).
  void EndFrame();

  const std::vector<LevelSummary>& runs() const { return runs_; }

 private:
  void Finish();

  Sink sink_;
  LevelSummary current_;
  int coinsBefore_ = 0;
  bool running_ = false;
  bool movedOn_ = false;
  std::vector<LevelSummary> runs_;
};

// The stored level (1 when absent) and coin total (0 when absent).
int StoredLevel();
int StoredCoins();

}  // namespace Quorvel::Devtools

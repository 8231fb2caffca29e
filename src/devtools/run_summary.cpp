/*
 * Turns the message stream into one LevelSummary per run. Observe opens a run at Walk and fills it
 * in as messages arrive; a failure closes it at once, while a win waits for NextLevel and is
 * closed by EndFrame. Both ends go through Finish, which keeps the summary and hands it to the
 * sink. Level and coins are read from the shared key-value store.
 */
#include "devtools/run_summary.h"

#include <fmt/format.h>

#include "flow/config.h"
#include "platform/store/key_value_store.h"

namespace Quorvel::Devtools {

using Enum::MessageType;
using Enum::PlayState;

int StoredLevel() { return Platform::KeyValueStore::Shared().GetInt(Data::Config::QRVLevel, 1); }
int StoredCoins() { return Platform::KeyValueStore::Shared().GetInt(Data::Config::QRVCoin, 0); }

std::string DescribeSummary(const LevelSummary& s) {
  const std::string way = !s.way ? "no way" : *s.way == Enum::Way::Fly ? "Fly" : "Swim";
  const std::string growth =
      s.growth ? fmt::format("growth {} at the judge", *s.growth) : std::string("never judged");
  if (!s.success) return fmt::format("level {} {}: failed, {}; retrying", s.level, way, growth);
  return fmt::format("level {} {}: {}, board x{}, coins banked {} (total {}), level reached {}",
                     s.level, way, growth, s.multiplier.value_or(0), s.coinsBanked, s.coinTotal,
                     s.levelReached);
}

std::string LevelLogLine(const LevelSummary& s) {
  const std::string way = !s.way ? "none" : *s.way == Enum::Way::Fly ? "Fly" : "Swim";
  const std::string board = s.multiplier ? fmt::format("board x{}", *s.multiplier) : "no board";
  return fmt::format("level {}: way {}, {}, {}, coins banked {}, total {}", s.level, way,
                     s.success ? "won" : "failed", board, s.coinsBanked, s.coinTotal);
}

void RunSummary::Observe(const Message::Msg& msg) {
  // PlayState and MessageType values are both compared with this one code, so the two enums must
  // not overlap.
  const int code = msg.Type();
  const Message::Box& data = msg.Data();
  if (code == static_cast<int>(PlayState::Walk)) {
    // A Walk during a run starts over: the unfinished summary is dropped and never reaches the
    // sink.
    current_ = LevelSummary{};
    current_.level = StoredLevel();
    coinsBefore_ = StoredCoins();
    running_ = true;
    movedOn_ = false;
  }
  if (!running_) return;
  if (code == static_cast<int>(MessageType::ChooseWay) && data.Is<int>()) {
    // Only the sign counts: -1 gives Swim, 0 and 1 give Fly.
    current_.way = data.As<int>() < 0 ? Enum::Way::Swim : Enum::Way::Fly;
  } else if (code == static_cast<int>(MessageType::ReachEnd) && data.Is<int>()) {
    current_.growth = data.As<int>();
  } else if (code == static_cast<int>(MessageType::AfterEnd) && data.Is<int>()) {
    // Replaces the figure from ReachEnd, so the later message wins.
    current_.growth = data.As<int>();
  } else if (code == static_cast<int>(PlayState::Success) && data.Is<int>()) {
    current_.success = true;
    current_.multiplier = data.As<int>();
  } else if (code == static_cast<int>(PlayState::Fail)) {
    current_.success = false;
    current_.levelReached = current_.level;
    current_.coinTotal = StoredCoins();
    Finish();
  } else if (code == static_cast<int>(MessageType::NextLevel) && current_.success) {
    movedOn_ = true;
  }
}

void RunSummary::EndFrame() {
  if (!running_ || !movedOn_) return;
  current_.coinTotal = StoredCoins();
  // With 14 coins stored at Walk and 50 now, 36 were banked.
  current_.coinsBanked = current_.coinTotal - coinsBefore_;
  current_.levelReached = StoredLevel();
  Finish();
}

void RunSummary::Finish() {
  // With both flags down, further messages are ignored until the next Walk, so a run is reported
  // once.
  running_ = false;
  movedOn_ = false;
  runs_.push_back(current_);
  if (sink_) sink_(current_);
}

}  // namespace Quorvel::Devtools

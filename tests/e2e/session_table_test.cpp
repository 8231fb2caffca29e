// Whole sessions played as people play: each way, holds from a tenth to nine tenths of the
// flight, every play style of the bot and more than one seed, through all five levels and
// round to the first again, in this process with one engine per session, so that what one
// level leaves behind meets the next. The session checker (devtools/session_checker.h)
// watches every frame; a broken rule is an error line and fails the session.
//
// CI plays a sample that covers every style and both ways (each style once per way, the
// holds spread over them); QUORVEL_SESSION_TABLE=full plays the whole table, as `make soak`
// does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "devtools/autoplay_style.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "session_fixture.h"
#include "windows/window_fixture.h"

namespace Quorvel::Testing {
namespace {

// Five levels and the first again.
constexpr int kLevels = 6;
// Far more than six levels take in any style; a stuck session ends here rather than at the
// program's own budget.
constexpr int kFrameBudget = 60000;

constexpr float kHolds[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
constexpr std::uint64_t kSeeds[] = {1, 2};
const char* const kWays[] = {"fly", "swim"};

struct SessionCase {
  std::string way;
  float hold = 1;
  std::string style;
  std::uint64_t seed = 1;
};

void PrintTo(const SessionCase& c, std::ostream* out) {
  *out << "--autoplay " << c.way << " --hold " << c.hold << " --style " << c.style << " --seed "
       << c.seed;
}

std::string Name(const ::testing::TestParamInfo<SessionCase>& info) {
  const SessionCase& c = info.param;
  return c.way + "_hold" + std::to_string(static_cast<int>(c.hold * 100 + 0.5f)) + "_" + c.style +
         "_seed" + std::to_string(c.seed);
}

std::vector<SessionCase> Table() {
  const char* table = std::getenv("QUORVEL_SESSION_TABLE");
  const bool full = table && std::string(table) == "full";
  std::vector<SessionCase> cases;
  std::size_t i = 0;
  for (const Devtools::AutoplayStyle style : Devtools::kPlayedStyles) {
    const std::string name(Devtools::StyleName(style));
    for (std::size_t w = 0; w < std::size(kWays); ++w) {
      if (!full) {
        cases.push_back({kWays[w], kHolds[(i + 2 * w) % std::size(kHolds)], name, 1});
        continue;
      }
      for (const float hold : kHolds)
        for (const std::uint64_t seed : kSeeds) cases.push_back({kWays[w], hold, name, seed});
    }
    ++i;
  }
  return cases;
}

class SessionTable : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionTable, EverySessionRoundTheLevelsKeepsItsRules) {
  const SessionCase& c = GetParam();
  ResetGameSingletons();
  TempDir data;
  ProgramOptions options = HeadlessFlight(data, c.seed, kLevels);
  options.autoplay = c.way;
  options.hold = c.hold;
  options.style = c.style;
  options.frames = kFrameBudget;

  Platform::Log::Capture log;
  const int exitCode = RunGame(options, "quorvel");
  std::string errors;
  for (const Platform::Log::Line& line : log.lines())
    if (line.level == Platform::Log::Level::Error) errors += "  " + line.plain + "\n";
  EXPECT_TRUE(errors.empty()) << "error lines of the session:\n" << errors;
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Platform::KeyValueStore::Shared().GetInt("QRVLevel", 1), kLevels + 1)
      << "the levels won";
  ResetGameSingletons();
  Platform::KeyValueStore::CloseShared();
}

INSTANTIATE_TEST_SUITE_P(WaysHoldsStylesSeeds, SessionTable, ::testing::ValuesIn(Table()), Name);

}  // namespace
}  // namespace Quorvel::Testing

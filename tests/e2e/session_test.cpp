// Whole sessions through the program: the autoplay bot wins level after level in either way,
// the store keeps what the summaries add up to, a restart resumes from it, the trace of a run
// follows the road of a run, and a recorded session replays to the identical trace.

#include <gtest/gtest.h>

#include <functional>

#include "platform/store/key_value_store.h"
#include "session_fixture.h"

namespace Quorvel::Testing {
namespace {

namespace fs = std::filesystem;

// Builds the arguments of a bot session. The seed is fixed, so sessions differ only by way, level
// count, store folder and `more`, which goes at the end. The data folder decides where play
// begins: an empty one starts at level 1, a used one resumes.
std::vector<std::string> Autoplay(const std::string& way, int levels, const fs::path& data,
                                  std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--autoplay", way, "--levels",   std::to_string(levels),
                                   "--seed",     "5", "--data-dir", data.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

class WholeSessions : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeSessions, FiveLevelsInARowAreWonStoredAndResumedAfterARestart) {
  const std::string way = GetParam();
  TempDir data;
  const Session first = RunProgram(Autoplay(way, 5, data.path()));
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::vector<Summary> runs = Summaries(first.output);
  ASSERT_EQ(runs.size(), 5u) << first.output;
  EXPECT_EQ(first.output.find("failed"), std::string::npos) << first.output;

  int coins = 0;
  // `coins` is the sum so far, checked against the program's own total after each level: banking
  // 10 and then 15 must show totals of 10 and 25. The levels must count up from 1, each reaching
  // the one after it.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Summary& run = runs[i];
    EXPECT_EQ(run.level, static_cast<int>(i) + 1);
    EXPECT_EQ(run.reached, run.level + 1);
    EXPECT_EQ(run.way, way == "fly" ? "Fly" : "Swim");
    // Compares two truth values: flying needs a growth above zero, swimming needs zero or less.
    EXPECT_EQ(way == "fly", run.growth > 0) << "growth " << run.growth << " against the way";
    EXPECT_GE(run.multiplier, 1);
    EXPECT_GT(run.banked, 0);
    coins += run.banked;
    EXPECT_EQ(run.total, coins);
  }
  // Five levels won from level 1 leave level 6 as the one to play next.
  EXPECT_NE(first.output.find("stored level 6, coins " + std::to_string(coins)), std::string::npos)
      << first.output;

  // A new process on the same store starts at level 6 with the total kept.
  const Session again = RunProgram(Autoplay(way, 1, data.path()));
  ASSERT_EQ(again.exitCode, 0) << again.output;
  const std::vector<Summary> resumed = Summaries(again.output);
  ASSERT_EQ(resumed.size(), 1u) << again.output;
  EXPECT_EQ(resumed[0].level, 6);
  // Taking this level's own coins off the total leaves what the process started with, which equals
  // `coins` only if the store was read back.
  EXPECT_EQ(resumed[0].total - resumed[0].banked, coins);
  EXPECT_EQ(resumed[0].reached, 7);
}

INSTANTIATE_TEST_SUITE_P(BothWays, WholeSessions, ::testing::Values("fly", "swim"));

// Finds, from `from` on, the first entry that `match` accepts; the trace's size if none.
std::size_t Next(const std::vector<TraceEntry>& trace, std::size_t from,
                 const std::function<bool(const TraceEntry&)>& match) {
  while (from < trace.size() && !match(trace[from])) ++from;
  // A miss returns the trace's size, and a search begun there returns it again, so one missing
  // step carries through every later step of a chain.
  return from;
}
// The code is captured by value, so the predicate stays valid after this call returns.
std::function<bool(const TraceEntry&)> Code(int code) {
  return [code](const TraceEntry& e) { return e.code == code; };
}

TEST(RunTrace, OneRunFollowsTheRoadOfARunInOrder) {
  TempDir data;
  const fs::path file = data.path() / "trace.jsonl";
  const Session session = RunProgram(Autoplay("swim", 1, data.path(), {"--trace", file.string()}));
  ASSERT_EQ(session.exitCode, 0) << session.output;
  const std::vector<Summary> runs = Summaries(session.output);
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<TraceEntry> trace = ReadTrace(file);
  ASSERT_FALSE(trace.empty());
  // Several messages may share a frame, so equal neighbours pass. The order within a frame is told
  // by the index, which is why the checks below compare indices.
  for (std::size_t i = 1; i < trace.size(); ++i) ASSERT_GE(trace[i].frame, trace[i - 1].frame);

  // Each search begins at the index the step before it was found at, so an earlier message with
  // the same code can't stand in for a later step.
  const std::size_t walk = Next(trace, 0, Code(102));
  const std::size_t pickup = Next(trace, walk, Code(2));
  const std::size_t gate = Next(trace, walk, Code(1));
  const std::size_t judged = Next(trace, gate, Code(6));
  const std::size_t accepted = Next(trace, judged, Code(7));
  // Builds a predicate for one value of the bool. The type is tested first, so the value is
  // compared only for a bool payload.
  const auto endWait = [](bool pressed) {
    return [pressed](const TraceEntry& e) {
      return e.code == 103 && e.payload.at("type") == "bool" && e.payload.at("value") == pressed;
    };
  };
  const std::size_t arrived = Next(trace, accepted, endWait(false));
  const std::size_t pressed = Next(trace, arrived, endWait(true));
  // Either launch code is accepted here, so a launch the wrong way fails at the check for 802
  // below instead of looking like a missing step.
  const std::size_t launch =
      Next(trace, pressed, [](const TraceEntry& e) { return e.code == 801 || e.code == 802; });
  // Cost and success are both searched from the launch, not one from the other, so that their
  // order is tested below and not assumed.
  const std::size_t cost = Next(trace, launch, Code(8));
  const std::size_t success = Next(trace, launch, Code(107));
  const std::size_t next = Next(trace, success, Code(9));
  const std::size_t bank = Next(trace, next, Code(4));

  // This one check covers the whole chain, since a miss anywhere in it would make `bank` the
  // trace's size. It has to stop the test, because the lines below index the trace. `pickup` and
  // `cost` are outside the chain and are covered by their own comparisons.
  ASSERT_LT(bank, trace.size()) << "the road of a run is incomplete in the trace";
  EXPECT_LT(pickup, gate) << "a pickup is met before the way-choosing gate";
  EXPECT_GT(Next(trace, 0, Code(4)), walk) << "a coin is touched before the run starts";
  EXPECT_EQ(trace[gate].payload.at("value").get<int>() < 0, true) << "the swim gate";
  EXPECT_EQ(trace[accepted].payload, trace[judged].payload);
  EXPECT_EQ(trace[launch].code, 802);
  EXPECT_LT(cost, success) << "Cost is sent while the press is held";
  EXPECT_EQ(trace[success].payload.at("type"), "int");
  EXPECT_EQ(trace[success].payload.at("value").get<int>(), runs[0].multiplier);
  EXPECT_EQ(trace[judged].payload.at("value").get<int>(), runs[0].growth);
  // The index is in range: the entry at `next` has code 9, so `bank`, searched from there for code
  // 4, is at least `next + 1`.
  EXPECT_EQ(trace[next + 1].code, 3) << "the next level's finish announces its axis";
  // Nothing is judged twice, and no failure.
  EXPECT_EQ(Next(trace, accepted + 1, Code(7)), trace.size());
  EXPECT_EQ(Next(trace, 0, Code(106)), trace.size());
  // Cost only in the finale, with a float payload.
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].code == 8) {
      EXPECT_GT(i, launch);
      EXPECT_LT(i, success);
      EXPECT_EQ(trace[i].payload.at("type"), "float");
    }
}

TEST(RecordAndReplay, ARecordedSessionReplaysToTheIdenticalTrace) {
  // Two folders, so the replay has a store of its own and can't reach the right end state by
  // reading the recorded one.
  TempDir recorded, replayed;
  const fs::path recording = recorded.path() / "session.qin";
  const fs::path traceA = recorded.path() / "trace.jsonl";
  const fs::path traceB = replayed.path() / "trace.jsonl";
  const Session rec = RunProgram(Autoplay(
      "random", 2, recorded.path(), {"--record", recording.string(), "--trace", traceA.string()}));
  ASSERT_EQ(rec.exitCode, 0) << rec.output;
  // No bot, level count or seed is given here, so the replay has only the recording to go by.
  const Session play = RunProgram({"--replay", recording.string(), "--trace", traceB.string(),
                                   "--data-dir", replayed.path().string()});
  ASSERT_EQ(play.exitCode, 0) << play.output;

  const std::vector<std::string> a = ReadLines(traceA);
  const std::vector<std::string> b = ReadLines(traceB);
  // Without a lower bound, two empty traces would count as identical.
  ASSERT_GT(a.size(), 100u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "trace line " << i + 1;
  // The same end state in the store.
  Platform::KeyValueStore a1(recorded.path() / Platform::KeyValueStore::kFileName);
  Platform::KeyValueStore b1(replayed.path() / Platform::KeyValueStore::kFileName);
  // Two levels won from level 1 leave level 3 stored.
  EXPECT_EQ(a1.GetInt("QRVLevel"), 3);
  EXPECT_EQ(b1.GetInt("QRVLevel"), 3);
  EXPECT_GT(a1.GetInt("QRVCoin"), 0);
  EXPECT_EQ(b1.GetInt("QRVCoin"), a1.GetInt("QRVCoin"));
}

TEST(RecordAndReplay, ACutOffRecordingIsRefusedNamingTheLine) {
  TempDir dir;
  const fs::path recording = dir.path() / "cut.qin";
  std::ofstream(recording)
      << "quorvel-input 1\nseed 5\nscreen 540 960\nassets x\n0 - 0 0 -\n1 D 5 5 -\n";
  const Session play =
      RunProgram({"--replay", recording.string(), "--data-dir", dir.path().string()});
  EXPECT_EQ(play.exitCode, 1);
  EXPECT_NE(play.output.find("cut.qin:7: truncated after 2 frames"), std::string::npos)
      << play.output;
}

}  // namespace
}  // namespace Quorvel::Testing

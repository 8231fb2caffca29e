// The saved level and coins survive a kill at any moment. The program runs as a separate
// process (headless autoplay, its own data folder) and is killed with SIGKILL after a delay
// (startup, loading, the middle of a run), right after a level's summary line (the save just
// made, the next level loading) or right after its n-th write to the store's write-ahead log
// (inside a save, or between two saves) or to the last good copy's (inside the backup that
// follows a save). After every kill the store passes SQLite's integrity
// check and holds a committed (level, coins) pair: the last one the program reported, or the
// next one when the kill came after the commit and before the report; never a level with
// another level's coins, never less than before. The next run starts on the killed store, so
// every reopen recovers it. The copy passes the check too and is never ahead of the store.
//
// Which pairs are committed comes from uninterrupted reference runs, one per level a killed
// run can start on, with the same seed: every summary the killed runs report confirms that
// they play the same session.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <map>
#include <optional>

#include "child_process.h"
#include "devtools/stored_progress.h"
#include "platform/store/key_value_store.h"
#include "session_fixture.h"

namespace Quorvel::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Chains of kills run side by side, each on its own data folder. A chain starts over on an
// empty folder once its level passes kResetAfterLevel, so a reference run is needed for each
// of the first kResetAfterLevel + 1 levels only.
constexpr int kKillsPerChain = 16;
constexpr int kChains = 4;
constexpr int kResetAfterLevel = 4;
// A killed run is killed by its third save at the latest (each save writes the log at least
// once) and plays one level more, so it never ends on its own first; the reference runs cover
// the levels it can save.
constexpr int kLevelsPerRun = 3;
constexpr auto kRunLimit = 120s;

// The stored (level, coins) pair, under the rule every session keeps (devtools/stored_progress.h).
using Pair = Quorvel::Devtools::StoredProgress;

enum class KillAt { Delay, AfterLine, AfterWrite, AfterCopyWrite };

struct KillPoint {
  KillAt kind = KillAt::Delay;
  int count = 0;                       // lines or writes to wait for
  std::chrono::microseconds after{0};  // then this much longer
};

std::string Describe(const KillPoint& p) {
  const auto us = std::to_string(p.after.count()) + " us";
  switch (p.kind) {
    case KillAt::Delay:
      return "after " + us;
    case KillAt::AfterLine:
      return us + " after summary line " + std::to_string(p.count);
    case KillAt::AfterWrite:
      return us + " after write " + std::to_string(p.count) + " to the store's log";
    case KillAt::AfterCopyWrite:
      return us + " after write " + std::to_string(p.count) + " to the last good copy's log";
  }
  return {};
}

// Kill i of chain c: the four kinds in turn, each with its own spread of moments (g counts
// the kills of one kind over all chains).
KillPoint Plan(int c, int i) {
  const int g = c * (kKillsPerChain / 4 + 1) + i / 4;
  static constexpr int kAfterWriteUs[] = {0, 100, 400, 1500, 3000, 5000, 8000, 12000};
  switch (i % 4) {
    case 0:  // anywhere from the first frames of startup to the middle of the first run
      return {KillAt::Delay, 0, std::chrono::milliseconds(20 + (g * 389) % 2000)};
    case 1: {  // the report of a save just made, then the next level loading
      static constexpr int kAfterLineUs[] = {0, 500, 2000, 8000, 30000, 120000};
      return {KillAt::AfterLine, 1, std::chrono::microseconds(kAfterLineUs[g % 6])};
    }
    case 2:  // inside a save (the first writes to a new store create its table)
      return {KillAt::AfterWrite, 1 + g % 3, std::chrono::microseconds(kAfterWriteUs[g % 8])};
    default:  // inside the backup that follows a save
      return {KillAt::AfterCopyWrite, 1 + g % 3, std::chrono::microseconds(kAfterWriteUs[g % 8])};
  }
}

std::vector<std::string> Arguments(int levels, int seed, const fs::path& data) {
  return {QUORVEL_PROGRAM,      "--headless",           "--assets",
          AssetsDir().string(), "--autoplay",           "fly",
          "--levels",           std::to_string(levels), "--seed",
          std::to_string(seed), "--data-dir",           data.string()};
}

// A run's seed (which draws the game's default way) follows the level it starts on.
int SeedFor(int level) { return 11 * level; }

struct StoreState {
  std::string integrity;  // "ok", or what the check or the open said
  Pair pair;
};

// Reads the store as the next run of the game would, on a copy of the database and its
// write-ahead log (without the shared-memory index, which the open rebuilds from the log), so
// the killed files stay as they are for the next run to recover.
StoreState ReadStore(const fs::path& file) {
  StoreState state{.integrity = "ok", .pair = {}};
  if (!fs::exists(file)) return state;  // killed before the store was created
  TempDir scratch;
  const fs::path copy = scratch.path() / file.filename();
  fs::copy_file(file, copy);
  if (const fs::path wal = file.string() + "-wal"; fs::exists(wal))
    fs::copy_file(wal, copy.string() + "-wal");
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    state.integrity = std::string("open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return state;
  }
  auto rows = [db](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      return std::string(sqlite3_errmsg(db));
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
  };
  std::string integrity;
  std::string problem = rows("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  });
  state.integrity = problem.empty() ? integrity : "integrity_check: " + problem;
  // A store killed while its table was being created holds no table yet: the defaults.
  bool hasTable = false;
  rows("SELECT 1 FROM sqlite_master WHERE name = 'entries'",
       [&](sqlite3_stmt*) { hasTable = true; });
  if (hasTable) {
    problem =
        rows("SELECT key, value FROM entries WHERE key IN ('QRVLevel', 'QRVCoin')",
             [&](sqlite3_stmt* s) {
               const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
               (key == "QRVLevel" ? state.pair.level : state.pair.coins) = sqlite3_column_int(s, 1);
             });
    if (!problem.empty()) state.integrity = "select: " + problem;
  }
  sqlite3_close(db);
  return state;
}

struct Kill {
  int chain = 0;
  int index = 0;
  KillPoint point;
  Pair before;             // what the store held when the run started
  bool triggered = false;  // the line or write waited for came
  bool killed = false;     // SIGKILL ended a running process
  std::string output;
  StoreState after;
  StoreState copy;  // the last good copy
};

std::string Describe(const Kill& k) {
  return "chain " + std::to_string(k.chain) + ", kill " + std::to_string(k.index) + " (" +
         Describe(k.point) + "), started on level " + std::to_string(k.before.level) + " with " +
         std::to_string(k.before.coins) + " coins; output:\n" + k.output;
}

Kill KillOnce(int chain, int index, const fs::path& data, Pair before) {
  Kill k;
  k.chain = chain;
  k.index = index;
  k.point = Plan(chain, index);
  k.before = before;
  const KillPoint& p = k.point;
  const fs::path watched = p.kind == KillAt::AfterWrite       ? data / "saved_values.db-wal"
                           : p.kind == KillAt::AfterCopyWrite ? data / "saved_values.db.bak-wal"
                                                              : fs::path();
  ChildProcess child(Arguments(kLevelsPerRun + 1, SeedFor(before.level), data), watched);
  auto reported = [&](int lines) {
    return Summaries(child.output()).size() >= static_cast<std::size_t>(lines);
  };
  switch (p.kind) {
    case KillAt::Delay:
      // Or at the last save the reference runs cover, should the program get that far first
      // (how far it gets in a given time depends on its speed and the machine's load).
      child.WaitUntil([&] { return reported(kLevelsPerRun); }, p.after);
      k.triggered = true;
      break;
    case KillAt::AfterLine:
      k.triggered = child.WaitUntil([&] { return reported(p.count); }, kRunLimit);
      // A fast build may report the next level within the wait: the kill comes there, while
      // the run still has levels to play, and not after the program has ended.
      child.SpinUntil(ChildProcess::Clock::now() + p.after, [&] { return reported(p.count + 1); });
      break;
    case KillAt::AfterWrite:
    case KillAt::AfterCopyWrite:
      k.triggered = child.WaitUntil([&] { return child.writes() >= p.count; }, kRunLimit);
      child.SpinUntil(ChildProcess::Clock::now() + p.after,
                      [&] { return reported(kLevelsPerRun); });
      break;
  }
  child.Kill();
  k.killed = child.killed();
  k.output = child.output();
  k.after = ReadStore(data / "saved_values.db");
  k.copy = ReadStore(data / "saved_values.db.bak");
  return k;
}

std::vector<Kill> KillChain(int chain) {
  std::optional<TempDir> data(std::in_place);
  Pair state;
  std::vector<Kill> kills;
  for (int i = 0; i < kKillsPerChain; ++i) {
    if (state.level > kResetAfterLevel) {
      data.emplace();
      state = {};
    }
    kills.push_back(KillOnce(chain, i, data->path(), state));
    if (kills.back().after.integrity != "ok") break;  // reported below; the chain cannot go on
    state = kills.back().after.pair;
  }
  return kills;
}

// The coins each level of an uninterrupted run from `level` banks (the runs killed from that
// level play the same session: same seed, and the coin total plays no part).
std::vector<int> Banked(int level) {
  TempDir data;
  if (level > 1) {
    Platform::KeyValueStore store(data.path() / Platform::KeyValueStore::kFileName);
    store.SetInt("QRVLevel", level);
  }
  ChildProcess child(Arguments(kLevelsPerRun, SeedFor(level), data.path()));
  child.WaitUntil([] { return false; }, kRunLimit);
  const int status = child.Reap();
  std::vector<int> banked;
  for (const Summary& run : Summaries(child.output())) banked.push_back(run.banked);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.output();
  EXPECT_EQ(banked.size(), static_cast<std::size_t>(kLevelsPerRun)) << child.output();
  return banked;
}

TEST(KillDurability, EveryKillLeavesACommittedLevelAndCoinPair) {
  std::vector<std::future<std::vector<int>>> references;
  for (int level = 1; level <= kResetAfterLevel + 1; ++level)
    references.push_back(std::async(std::launch::async, Banked, level));
  // banked[L][j]: what level L + j banks in a run started on level L.
  std::map<int, std::vector<int>> banked;
  for (int level = 1; level <= kResetAfterLevel + 1; ++level)
    banked[level] = references[static_cast<std::size_t>(level - 1)].get();
  ASSERT_FALSE(HasFailure());

  std::vector<std::future<std::vector<Kill>>> chains;
  for (int c = 0; c < kChains; ++c) chains.push_back(std::async(std::launch::async, KillChain, c));
  std::size_t kills = 0;
  for (auto& chain : chains)
    for (const Kill& k : chain.get()) {
      ++kills;
      SCOPED_TRACE(Describe(k));
      EXPECT_TRUE(k.triggered);
      EXPECT_TRUE(k.killed) << "the program was not running when it was killed";
      ASSERT_EQ(k.after.integrity, "ok");
      // Each killed run also checked its session as it played, up to the kill.
      EXPECT_EQ(k.output.find("session check"), std::string::npos);
      const auto lost = Quorvel::Devtools::ProgressLost(k.before, k.after.pair);
      EXPECT_FALSE(lost) << *lost;
      // The copy the store falls back on is whole, and never ahead of the file.
      EXPECT_EQ(k.copy.integrity, "ok");
      const auto ahead = Quorvel::Devtools::ProgressLost(k.copy.pair, k.after.pair);
      EXPECT_FALSE(ahead) << "the copy is ahead of the store: " << *ahead;
      // committed[j]: the pair after the run had won j levels.
      std::vector<Pair> committed = {k.before};
      for (const int coins : banked.at(k.before.level))
        committed.push_back({committed.back().level + 1, committed.back().coins + coins});
      const std::vector<Summary> reported = Summaries(k.output);
      ASSERT_LT(reported.size(), committed.size());
      for (std::size_t j = 0; j < reported.size(); ++j)
        ASSERT_EQ((Pair{reported[j].reached, reported[j].total}), committed[j + 1])
            << "level " << reported[j].level << " banked otherwise than in the reference";
      // The last reported pair, or the next one when the kill fell between its commit and
      // its report.
      const std::size_t last = reported.size();
      const auto stored = std::find(committed.begin(), committed.end(), k.after.pair);
      ASSERT_NE(stored, committed.end()) << "stored level " << k.after.pair.level << " with "
                                         << k.after.pair.coins << " coins was never committed";
      EXPECT_GE(stored - committed.begin(), last) << "lost a committed level";
      EXPECT_LE(stored - committed.begin(), last + 1) << "ahead of what was committed";
    }
  EXPECT_EQ(kills, static_cast<std::size_t>(kChains * kKillsPerChain));
}

}  // namespace
}  // namespace Quorvel::Testing

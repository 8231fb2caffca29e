// Failures that pass: an unreachable data path and a full database. The store reports each,
// keeps the values in memory, never touches or renames the existing file, and writes once the
// file can be reached again, but only over the values the session started from.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

namespace fs = std::filesystem;
using Log::Level;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t CorruptCopies(const fs::path& root) {
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
  return n;
}

TEST(StoreFailure, AComponentOfTheDataPathThatIsAFileLeavesTheStoreUntouched) {
  // Which part of <tmp>/data/quorvel/values.db turns into a regular file.
  for (const char* component : {"data", "data/quorvel"}) {
    SCOPED_TRACE(component);
    Testing::TempDir dir;
    const fs::path file = dir.path() / "data" / "quorvel" / "values.db";
    {
      KeyValueStore store(file);
      store.SetInt("QRVLevel", 7);
      store.SetInt("VibratorEnable", 0);
    }
    const std::string before = ReadFile(file);
    // The folder goes away (an unmounted card, a sync tool) and a file takes its name.
    const fs::path moved = dir.path() / "away";
    fs::rename(dir.path() / component, moved);
    std::ofstream(dir.path() / component) << "not a folder";

    std::optional<KeyValueStore> store;
    {
      Log::Capture log;
      store.emplace(file);
      EXPECT_EQ(store->GetInt("QRVLevel", 1), 1);
      store->SetInt("QRVLevel", 8);
      store->SetInt("QRVCoin", 30);
      EXPECT_EQ(store->GetInt("QRVLevel", 1), 8);  // kept in memory
      EXPECT_FALSE(store->persistent());
      EXPECT_GE(log.Count(Level::Warning, "cannot open"), 1u);
      EXPECT_EQ(log.Count(Level::Warning, "damaged"), 0u);
    }
    EXPECT_EQ(ReadFile(dir.path() / component), "not a folder");
    const fs::path movedFile = moved / fs::relative(file, dir.path() / component);
    EXPECT_EQ(ReadFile(movedFile), before);
    EXPECT_EQ(CorruptCopies(dir.path()), 0u);

    // The folder comes back holding progress this session never read (its copy went with
    // it): the session's values must not go over it. They stay in memory, and the log says so.
    fs::remove(dir.path() / component);
    fs::rename(moved, dir.path() / component);
    {
      Log::Capture log;
      store->SetInt("QRVCoin", 31);
      EXPECT_TRUE(store->detached());
      EXPECT_FALSE(store->persistent());
      EXPECT_EQ(store->GetInt("QRVCoin", 1), 31);
      EXPECT_EQ(log.Count(Level::Warning, "did not start from"), 1u);
      store.reset();
      EXPECT_EQ(log.Count(Level::Warning, "are lost at exit"), 1u);
    }
    EXPECT_EQ(ReadFile(file), before);
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.GetInt("QRVLevel", 1), 7);
    EXPECT_FALSE(reopened.HasKey("QRVCoin"));
    EXPECT_EQ(reopened.GetInt("VibratorEnable", 1), 0);
  }
}

// A full disk, simulated per connection with SQLite's page limit: each connection opened while
// gPageLimit is set may not grow its database, and the last one is kept so that the test can
// make room again.
int gPageLimit = 0;
sqlite3* gLimited = nullptr;

int LimitPages(sqlite3* db, const char**, const sqlite3_api_routines*) {
  if (gPageLimit > 0) {
    const std::string sql = "PRAGMA max_page_count = " + std::to_string(gPageLimit);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    gLimited = db;
  }
  return SQLITE_OK;
}

int PageCount(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &s, nullptr);
  const int pages = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return pages;
}

TEST(StoreFailure, AFullDatabaseKeepsTheValuesInMemoryAndSavesOnceThereIsRoom) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "values.db";
  KeyValueStore(file).SetInt("QRVLevel", 3);
  const int pages = PageCount(file);
  ASSERT_GT(pages, 0);

  ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&LimitPages)), SQLITE_OK);
  gPageLimit = pages;
  std::optional<KeyValueStore> store(file);
  gPageLimit = 0;
  ASSERT_NE(gLimited, nullptr);

  const std::string big(64 * 1024, 'x');  // needs pages the file may not have
  {
    Log::Capture log;
    store->SetString("notes", big);
    store->SetInt("QRVLevel", 4);
    EXPECT_EQ(store->GetString("notes"), big);
    EXPECT_EQ(store->GetInt("QRVLevel", 1), 4);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(log.Count(Level::Warning, "could not write"), 2u);  // one per failed save
    EXPECT_EQ(log.Count(Level::Warning, "full"), 2u);
    EXPECT_EQ(log.Count(Level::Warning, "damaged"), 0u);
  }
  EXPECT_EQ(KeyValueStore(file).GetInt("QRVLevel", 1), 3);  // the file holds the last save
  EXPECT_EQ(CorruptCopies(dir.path()), 0u);

  // Room again: the next save writes what waited.
  sqlite3_exec(gLimited, "PRAGMA max_page_count = 1000000", nullptr, nullptr, nullptr);
  store->SetInt("QRVCoin", 12);
  EXPECT_TRUE(store->persistent());
  store.reset();
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&LimitPages));
  KeyValueStore reopened(file);
  EXPECT_EQ(reopened.GetInt("QRVLevel", 1), 4);
  EXPECT_EQ(reopened.GetInt("QRVCoin", 1), 12);
  EXPECT_EQ(reopened.GetString("notes"), big);
}

// A store that cannot be opened at start-up, locked by another process or on a full disk. The
// session plays on in memory from the last good copy (or defaults); once the file can be
// reached, its changes go in only if the file still holds what the session started from.
// The full disk fails the opening of the store's main file (its copy can still be read).
bool gFailOpen = false;
int FailOpen(sqlite3* db, const char**, const sqlite3_api_routines*) {
  const char* name = sqlite3_db_filename(db, "main");
  return gFailOpen && name && std::string_view(name).ends_with(".db") ? SQLITE_FULL : SQLITE_OK;
}

TEST(StoreFailure, AFileOutOfReachAtStartIsNeverWrittenOverWithValuesItDidNotHold) {
  enum class Copy { Current, Missing, Stale };
  struct Case {
    const char* name;
    bool locked;  // else the disk is full
    Copy copy;
  } cases[] = {
      {"locked, with its copy", true, Copy::Current},
      {"locked, no copy", true, Copy::Missing},
      {"locked, a copy one save behind", true, Copy::Stale},
      {"full, with its copy", false, Copy::Current},
      {"full, no copy", false, Copy::Missing},
  };
  ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&FailOpen)), SQLITE_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::TempDir dir;
    const fs::path file = dir.path() / "values.db";
    const fs::path copy = file.string() + ".bak";
    const auto play = [](KeyValueStore& store) {
      KeyValueStore::Batch save(store);
      store.SetInt("QRVLevel", store.GetInt("QRVLevel", 1) + 1);
      store.SetInt("QRVCoin", store.GetInt("QRVCoin", 1) + 10);
    };
    {
      KeyValueStore store(file);
      store.SetInt("QRVLevel", 49);
      store.SetInt("QRVCoin", 4990);
    }
    const std::string stale = ReadFile(copy);
    {
      KeyValueStore store(file);
      play(store);  // level 50, 5000 coins
    }
    if (c.copy == Copy::Stale) std::ofstream(copy, std::ios::binary | std::ios::trunc) << stale;
    if (c.copy == Copy::Missing) fs::remove(copy);
    const int startLevel = c.copy == Copy::Current ? 50 : c.copy == Copy::Stale ? 49 : 1;

    sqlite3* other = nullptr;
    const auto block = [&] {
      if (!c.locked) {
        gFailOpen = true;
        return;
      }
      // In WAL mode only an exclusive locking mode keeps readers out too.
      ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
    };
    const auto unblock = [&] {
      gFailOpen = false;
      if (other) {
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
      }
    };
    block();
    if (HasFatalFailure()) return;
    std::optional<KeyValueStore> store;
    {
      Log::Capture log;
      store.emplace(file);
      EXPECT_EQ(store->GetInt("QRVLevel", 1), startLevel);
      EXPECT_EQ(log.Count(Level::Warning, "cannot open"), 1u);
      EXPECT_EQ(log.Count(Level::Warning, "last good copy"), c.copy == Copy::Missing ? 0u : 1u);
      play(*store);  // still out of reach
      EXPECT_FALSE(store->persistent());
    }
    unblock();
    const bool derived = c.copy == Copy::Current;
    {
      Log::Capture log;
      play(*store);  // reaches the file
      EXPECT_EQ(store->GetInt("QRVLevel", 1), startLevel + 2);
      EXPECT_EQ(store->persistent(), derived);
      EXPECT_EQ(store->detached(), !derived);
      EXPECT_EQ(log.Count(Level::Warning, "did not start from"), derived ? 0u : 1u);
      store.reset();
      EXPECT_EQ(log.Count(Level::Warning, "are lost at exit"), derived ? 0u : 1u);
    }
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.GetInt("QRVLevel", 1), derived ? 52 : 50);
    EXPECT_EQ(reopened.GetInt("QRVCoin", 1), derived ? 5020 : 5000);
    EXPECT_EQ(CorruptCopies(dir.path()), 0u);
  }
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&FailOpen));
}

}  // namespace
}  // namespace Quorvel::Platform

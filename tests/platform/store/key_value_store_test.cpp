/*
 * Exercises the key-value store against real SQLite files, and the rules that choose the folder
 * for its data. Most store tests write through one store and then look through a second store or a
 * plain SQLite connection, which shows what reached the file and not just what the first store
 * holds in memory. When the file cannot be written, the store keeps working from memory and
 * persistent() turns false. A damaged file is moved aside, while a busy or empty one must stay
 * where it is. The folder tests change environment variables of the whole process and put them
 * back afterwards.
 */
#include "platform/store/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/log/log.h"
#include "platform/store/data_dir.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

namespace fs = std::filesystem;
using Log::Level;

class KeyValueStoreTest : public ::testing::Test {
 protected:
  Testing::TempDir dir;
  fs::path file = dir.path() / "values.db";

  std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    // Directory order is unspecified. Sorting puts the moved database first, since its name is the
    // beginning of its companions' names, then -shm before -wal; the tests index the result in
    // that order.
    std::sort(out.begin(), out.end());
    return out;
  }
  void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(KeyValueStoreTest, TypedEntriesSurviveAReopen) {
  {
    // The inner block closes this store, so the checks below read what the file kept.
    KeyValueStore store(file);
    store.SetInt("QRVLevel", 7);
    // Zero and the empty string below must stay distinct from a missing key, which is why the
    // reads ask for a different default.
    store.SetInt("zero", 0);
    store.SetFloat("volume", 0.35f);
    store.SetString("name", "");
    store.SetString("motto", "don't stop; -- go");
    // A key holding a quote and SQL must be treated as plain data; if it were pasted into a
    // statement, the table could be lost.
    store.SetString("'); DROP TABLE entries; --", "still here");
    store.SetInt("gone", 3);
    store.DeleteKey("gone");
    EXPECT_TRUE(store.persistent());
  }
  KeyValueStore store(file);
  EXPECT_EQ(store.GetInt("QRVLevel", 1), 7);
  EXPECT_EQ(store.GetInt("zero", 1), 0);
  EXPECT_EQ(store.GetFloat("volume"), 0.35f);
  EXPECT_TRUE(store.HasKey("name"));
  EXPECT_EQ(store.GetString("name", "default"), "");
  EXPECT_EQ(store.GetString("motto"), "don't stop; -- go");
  EXPECT_EQ(store.GetString("'); DROP TABLE entries; --"), "still here");
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.GetInt("missing", 1), 1);
  store.DeleteAll();
  // A second store reads the file while the first is still open, so the deletion must already be
  // on disk.
  EXPECT_FALSE(KeyValueStore(file).HasKey("QRVLevel"));
}

TEST_F(KeyValueStoreTest, AnEntryOfAnotherKindReadsAsTheDefault) {
  KeyValueStore store(file);
  store.SetFloat("f", 2.5f);
  store.SetString("s", "12");
  // Nothing is converted between kinds: 2.5 is not cut to 2, and the text "12" below is not parsed
  // to 12. The caller's default comes back instead.
  EXPECT_EQ(store.GetInt("f", 1), 1);
  EXPECT_EQ(store.GetInt("s", 1), 1);
  EXPECT_EQ(store.GetString("f", "d"), "d");
  store.SetInt("f", 4);  // a write of another kind replaces the entry
  EXPECT_EQ(KeyValueStore(file).GetInt("f", 1), 4);
}

TEST_F(KeyValueStoreTest, TheFileIsInWalModeWithOneTable) {
  // The temporary store closes at the end of this statement. WAL mode is recorded in the database
  // file, so the plain connection below still sees it.
  KeyValueStore(file).SetInt("a", 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db, "SELECT kind, value FROM entries WHERE key = 'a'", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), 1);
  EXPECT_EQ(sqlite3_column_int(s, 1), 1);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST_F(KeyValueStoreTest, AWriteIsDurableWhenItReturnsEvenIfTheProcessDiesAtOnce) {
  // The child ends through _exit, which skips destructors, so neither the store's closing nor the
  // fixture's clean-up runs there. Only what SetInt itself wrote can reach the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The store is never closed: the value must already be in the file (its WAL).
    auto* store = new KeyValueStore(file);
    store->SetInt("QRVCoin", 41);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Fails if a signal ended the child, which would leave the durability check without meaning.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(KeyValueStore(file).GetInt("QRVCoin", 1), 41);
}

TEST_F(KeyValueStoreTest, ABatchWritesItsChangesTogetherWhenTheLastBatchEnds) {
  // What a second connection, as after a kill, finds in the file.
  auto onFile = [this](const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    const int value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
  };
  KeyValueStore store(file);
  store.SetInt("QRVLevel", 4);
  store.SetInt("QRVCoin", 90);
  {
    // Batches nest, and only the end of the outermost one writes. Level 5 and coin 130 therefore
    // reach the file together, and a process killed in between leaves the old pair, 4 and 90.
    KeyValueStore::Batch outer(store);
    store.SetInt("QRVLevel", 5);
    {
      KeyValueStore::Batch inner(store);
      store.SetInt("QRVCoin", 130);
      // This key was never set; deleting it inside a batch must not upset the other changes.
      store.DeleteKey("gone");
    }
    EXPECT_EQ(store.GetInt("QRVCoin"), 130);  // reads see the change at once
    // Pending changes count as not persistent, although nothing has failed.
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(onFile("QRVLevel"), 4);  // the inner batch's end wrote nothing
    EXPECT_EQ(onFile("QRVCoin"), 90);
  }
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(onFile("QRVLevel"), 5);
  EXPECT_EQ(onFile("QRVCoin"), 130);
}

TEST_F(KeyValueStoreTest, DamagedOrForeignFilesAreMovedAsideWithTheirCompanions) {
  // A valid database whose table has the expected name but other columns, so finding a table
  // called entries is not enough to accept a file.
  const auto foreign = [](const fs::path& p) {
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE entries (id INTEGER, blob BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  };
  // The truncated header passes its length, 23, because the text contains a null after its first
  // 15 characters and would otherwise end there.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"garbage", [this](const fs::path& p) { WriteFile(p, std::string(4096, 'x')); }},
      {"truncated header",
       [this](const fs::path& p) { WriteFile(p, std::string("SQLite format 3\0garbage", 23)); }},
      {"foreign table", foreign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts in an empty folder, so the three files counted below come from this case
    // alone.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    c.make(file);
    const std::string original = ReadFile(file);
    // Left-over companions must move along with the database; a stale -wal beside a fresh file
    // would belong to the wrong database.
    WriteFile(file.string() + "-wal", "wal bytes");
    WriteFile(file.string() + "-shm", "shm bytes");
    Log::Capture log;
    {
      KeyValueStore store(file);
      EXPECT_EQ(store.GetInt("QRVLevel", 1), 1);
      store.SetInt("QRVLevel", 2);
      EXPECT_TRUE(store.persistent());
    }
    EXPECT_EQ(log.Count(Level::Warning, "is damaged"), 1u);
    const auto aside = FilesStartingWith("values.db.corrupt-");
    ASSERT_EQ(aside.size(), 3u);
    EXPECT_EQ(ReadFile(aside[0]), original);
    EXPECT_EQ(aside[1].string(), aside[0].string() + "-shm");
    EXPECT_EQ(ReadFile(aside[2]), "wal bytes");
    EXPECT_EQ(KeyValueStore(file).GetInt("QRVLevel", 1), 2);
  }
}

TEST_F(KeyValueStoreTest, AnEmptyFileJustGetsTheSchema) {
  // SQLite takes a file of zero bytes for a new, empty database, so this is not damage.
  WriteFile(file, "");
  Log::Capture log;
  KeyValueStore(file).SetInt("a", 5);
  EXPECT_EQ(KeyValueStore(file).GetInt("a"), 5);
  EXPECT_TRUE(FilesStartingWith("values.db.corrupt").empty());
  EXPECT_EQ(log.Count(Level::Warning, ""), 0u);
}

TEST_F(KeyValueStoreTest, ABusyFileIsNotDamageAndWritesCatchUpLater) {
  KeyValueStore(file).SetInt("a", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // This open transaction keeps the write lock until the COMMIT below, so the store cannot save
  // 'b' before then.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // An optional lets the store outlive the log capture and be closed at a chosen point with
  // reset().
  std::optional<KeyValueStore> store;
  {
    Log::Capture log;
    store.emplace(file);  // cannot even read while another holds the file
    store->SetInt("b", 2);
    EXPECT_EQ(store->GetInt("b"), 2);  // kept in memory
    EXPECT_FALSE(store->persistent());
    EXPECT_GE(log.Count(Level::Warning, "values.db"), 1u);
    // Treating a lock as damage would move a healthy file aside while another process is using it.
    EXPECT_EQ(log.Count(Level::Warning, "damaged"), 0u);
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(FilesStartingWith("values.db.corrupt").empty());
  // There is no separate retry call: the next write after the lock is gone also carries the
  // pending 'b'.
  store->SetInt("c", 3);  // reaches the file again, with what was pending
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(store->GetInt("a"), 1);
  // Closed first, so the values below can only come from the file.
  store.reset();
  KeyValueStore reopened(file);
  EXPECT_EQ(reopened.GetInt("a"), 1);
  EXPECT_EQ(reopened.GetInt("b"), 2);
  EXPECT_EQ(reopened.GetInt("c"), 3);
}

TEST_F(KeyValueStoreTest, AnUnreachableFolderKeepsValuesInMemory) {
  WriteFile(dir.path() / "not-a-folder", "x");
  Log::Capture log;
  // A regular file stands where the folder should be, so opening fails whatever the user's
  // permissions are.
  KeyValueStore store(dir.path() / "not-a-folder" / "values.db");
  store.SetInt("a", 9);
  EXPECT_EQ(store.GetInt("a"), 9);
  EXPECT_FALSE(store.persistent());
  EXPECT_GE(log.Count(Level::Warning, "cannot open"), 1u);
  EXPECT_EQ(ReadFile(dir.path() / "not-a-folder"), "x");
}

// Saves the variables before each test and restores them after it, because the environment is
// shared by every test in the process.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"QUORVEL_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // Copies the text, since later setenv calls may invalidate getenv's pointer. Unset is kept
      // apart from empty, so both are restored as they were.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) Set(name, value);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DataDirTest, FollowsTheCommandLineThenTheEnvironmentThenTheXdgRules) {
  using S = std::optional<std::string>;
  // The command line and QUORVEL_DATA_DIR name the folder itself, while the XDG and home paths get
  // a subfolder added. An empty variable counts as unset, and a relative XDG_DATA_HOME is ignored.
  struct Case {
    std::string commandLine;
    S quorvel, xdg, home;
    fs::path expected;
  } cases[] = {
      {"/cli", S("/env"), S("/xdg"), S("/home/u"), "/cli"},
      {"", S("/env"), S("/xdg"), S("/home/u"), "/env"},
      {"", S(""), S("/xdg"), S("/home/u"), "/xdg/quorvel"},
      {"", std::nullopt, S("/xdg"), S("/home/u"), "/xdg/quorvel"},
      {"", std::nullopt, S(""), S("/home/u"), "/home/u/.local/share/quorvel"},
      {"", std::nullopt, S("relative/xdg"), S("/home/u"), "/home/u/.local/share/quorvel"},
      {"", std::nullopt, std::nullopt, S("/home/u"), "/home/u/.local/share/quorvel"},
  };
  for (const Case& c : cases) {
    // All three are set on every pass, so no case inherits a value from the one before.
    Set("QUORVEL_DATA_DIR", c.quorvel);
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(ResolveDataDir(c.commandLine), c.expected) << c.expected;
  }
  // Unlike a relative XDG_DATA_HOME, a relative value here is accepted and taken from the current
  // folder.
  Set("QUORVEL_DATA_DIR", S("rel"));
  EXPECT_EQ(ResolveDataDir(), fs::current_path() / "rel");
}

}  // namespace
}  // namespace Quorvel::Platform

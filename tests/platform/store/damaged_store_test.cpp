// Damaged store files on real databases: each is moved aside with its companions, the store
// starts with defaults and works on a fresh file; a healthy file is never renamed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <random>

#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

namespace fs = std::filesystem;
using Log::Level;

constexpr int kEntries = 300;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

// Runs SQL on the file through a connection of its own; the first column of the first row.
std::string Query(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  std::string result;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && sqlite3_column_text(s, 0))
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    while (rc == SQLITE_ROW) rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) result = "error: " + std::string(sqlite3_errmsg(db));
  } else {
    result = "error: " + std::string(sqlite3_errmsg(db));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return result;
}

class DamagedStoreTest : public ::testing::Test {
 protected:
  Testing::TempDir dir;
  fs::path file = dir.path() / "values.db";

  // A healthy store of several pages, written as the game writes it, then compacted so that
  // the key index fills the last pages (which reading the values never touches). Made once.
  void MakeHealthyStore() {
    static Testing::TempDir made;
    static const fs::path healthy = made.path() / "healthy.db";
    if (!fs::exists(healthy)) {
      {
        KeyValueStore store(healthy);
        store.SetInt("QRVLevel", 7);
        for (int i = 0; i < kEntries; ++i) store.SetString("key-" + std::to_string(i), "value");
      }
      ASSERT_EQ(Query(healthy, "VACUUM"), "");
    }
    fs::copy_file(healthy, file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(Query(file, "PRAGMA quick_check"), "ok");
  }
  std::size_t PageSize() const { return std::stoul(Query(file, "PRAGMA page_size")); }

  std::vector<fs::path> Aside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().starts_with("values.db.corrupt-")) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(DamagedStoreTest, EachDamageIsMovedAsideWithItsCompanionsAndDefaultsAreRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file, std::size_t page)> damage;
  };
  const auto truncateTo = [](std::function<std::size_t(std::size_t size, std::size_t page)> at) {
    return [at](const fs::path& file, std::size_t page) {
      fs::resize_file(file, at(fs::file_size(file), page));
    };
  };
  const Case cases[] = {
      {"truncated inside the header", truncateTo([](std::size_t, std::size_t) { return 60; })},
      {"truncated after the header", truncateTo([](std::size_t, std::size_t) { return 100; })},
      {"truncated to the first page", truncateTo([](std::size_t, std::size_t p) { return p; })},
      {"truncated inside a page", truncateTo([](std::size_t, std::size_t p) { return 2 * p + 7; })},
      {"truncated by a page", truncateTo([](std::size_t s, std::size_t p) { return s - p; })},
      {"random bytes",
       [](const fs::path& f, std::size_t) { WriteFile(f, RandomBytes(fs::file_size(f), 12)); }},
      {"an overwritten header",
       [](const fs::path& f, std::size_t) {
         std::string bytes = ReadFile(f);
         bytes.replace(0, 100, RandomBytes(100, 34));
         WriteFile(f, bytes);
       }},
      {"a damaged last page",
       [](const fs::path& f, std::size_t page) {
         std::string bytes = ReadFile(f);
         const std::size_t last = bytes.size() - page;
         bytes.replace(last, 12, std::string(12, '\xff'));  // its b-tree page header
         WriteFile(f, bytes);
         // Reading every value still works (our entries and the checksum row): only the
         // integrity check looks at that page.
         ASSERT_EQ(Query(f, "SELECT count(value) FROM entries"), std::to_string(kEntries + 2));
         ASSERT_NE(Query(f, "PRAGMA quick_check"), "ok");
       }},
      {"a database of another schema",
       [](const fs::path& f, std::size_t) {
         fs::remove(f);
         ASSERT_EQ(Query(f, "CREATE TABLE scores (player TEXT, points INTEGER)"), "");
         ASSERT_EQ(Query(f, "INSERT INTO scores VALUES ('ann', 7)"), "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    MakeHealthyStore();
    c.damage(file, PageSize());
    if (HasFatalFailure()) return;
    const std::string damaged = ReadFile(file);
    WriteFile(file.string() + "-wal", "left-over wal");
    WriteFile(file.string() + "-shm", "left-over shm");

    Log::Capture log;
    {
      KeyValueStore store(file);
      EXPECT_EQ(store.GetInt("QRVLevel", 1), 1);
      EXPECT_FALSE(store.HasKey("key-1"));
      store.SetInt("QRVCoin", 5);
      EXPECT_TRUE(store.persistent());
    }
    EXPECT_EQ(log.Count(Level::Warning, "is damaged"), 1u);
    EXPECT_EQ(log.Count(Level::Warning, ""), 1u);
    const auto aside = Aside();
    ASSERT_EQ(aside.size(), 3u);
    EXPECT_EQ(ReadFile(aside[0]), damaged);
    // SQLite may empty the -shm (a cache it rebuilds from the -wal); the -wal is kept as it was.
    EXPECT_EQ(aside[1].string(), aside[0].string() + "-shm");
    EXPECT_EQ(ReadFile(aside[2]), "left-over wal");
    EXPECT_EQ(aside[2].string(), aside[0].string() + "-wal");
    EXPECT_EQ(Query(file, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(KeyValueStore(file).GetInt("QRVCoin", 1), 5);
  }
}

TEST_F(DamagedStoreTest, AHealthyFileIsNeverRenamed) {
  MakeHealthyStore();
  Log::Capture log;
  for (int reopen = 0; reopen < 3; ++reopen) {
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("QRVLevel", 1), 7 + reopen);
    EXPECT_EQ(store.GetString("key-299"), "value");
    store.SetInt("QRVLevel", 8 + reopen);  // the last page changes hands
  }
  EXPECT_TRUE(Aside().empty());
  EXPECT_EQ(log.Count(Level::Warning, ""), 0u);
  EXPECT_EQ(KeyValueStore(file).GetInt("QRVLevel", 1), 10);
  EXPECT_EQ(Query(file, "PRAGMA quick_check"), "ok");
}

}  // namespace
}  // namespace Quorvel::Platform

// Damage to a level-5 store, and what comes back: the last good copy restores the level and
// coins, or the log says plainly that they could not be recovered. Never a silent restart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

namespace fs = std::filesystem;
using Log::Level;

constexpr int kLevel = 5;
constexpr int kCoins = 630;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}
std::string Exec(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  char* error = nullptr;
  sqlite3_exec(db, sql, nullptr, nullptr, &error);
  std::string result = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  return result;
}

// A store as the game leaves it after four levels (level and coins saved together), and its
// copy. Made once; each case works on copies of the bytes.
struct Level5Store {
  std::string main;
  std::string copy;
};
const Level5Store& MadeStore() {
  static const Level5Store made = [] {
    Testing::TempDir dir;
    const fs::path file = dir.path() / "values.db";
    {
      KeyValueStore store(file);
      store.SetInt("VibratorEnable", 1);
      for (int level = 1; level < kLevel; ++level) {
        KeyValueStore::Batch save(store);
        store.SetInt("QRVLevel", level + 1);
        store.SetInt("QRVCoin", kCoins * level / (kLevel - 1));
      }
    }
    return Level5Store{ReadFile(file), ReadFile(file.string() + ".bak")};
  }();
  return made;
}

// Files set aside, without their -wal and -shm companions.
std::size_t SetAside(const fs::path& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") &&
        !name.ends_with("-shm"))
      ++n;
  }
  return n;
}

// The byte offset of `text` in page `page` (counting from 0) of the file's bytes.
std::size_t Find(const std::string& bytes, std::string_view text, std::size_t page) {
  const std::size_t at = bytes.find(text, page * 4096);
  EXPECT_TRUE(at != std::string::npos && at < (page + 1) * 4096) << text << " in page " << page;
  return at;
}

TEST(StoreRecovery, KnownDamageIsSetAsideAndTheCopyBringsTheLevelBack) {
  ASSERT_EQ(MadeStore().main.size(), 3u * 4096);  // schema, entries, their key index
  using Bytes = std::function<void(std::string&)>;
  const auto flip = [](std::function<std::size_t(const std::string&)> at, char mask) {
    return Bytes([at, mask](std::string& b) { b[at(b)] ^= mask; });
  };
  struct Case {
    const char* name;
    Bytes damage;                                     // on the file's bytes
    std::function<void(const fs::path&)> damageFile;  // or on the file through SQLite
  };
  const Case cases[] = {
      {"truncated by one byte", [](std::string& b) { b.pop_back(); }, {}},
      {"a flipped byte in a key's text, the index's copy",
       flip([](const std::string& b) { return Find(b, "QRVCoin", 2) + 3; }, 0x01),
       {}},
      {"a flipped byte in a key's text, the table's copy",
       flip([](const std::string& b) { return Find(b, "QRVCoin", 1) + 3; }, 0x01),
       {}},
      {"a flipped byte in the level's value",
       flip([](const std::string& b) { return Find(b, "QRVLevel\x05", 1) + 8; }, 0x01),
       {}},
      {"header byte 47 (schema format)", flip([](const std::string&) { return 47; }, 0x01), {}},
      {"header byte 18 (write version)", flip([](const std::string&) { return 18; }, 0x01), {}},
      {"an entries table without its primary key",
       {},
       [](const fs::path& f) {
         ASSERT_EQ(Exec(f,
                        "CREATE TABLE plain (key TEXT NOT NULL, kind INTEGER NOT NULL, value NOT "
                        "NULL); INSERT INTO plain SELECT * FROM entries; DROP TABLE entries; "
                        "ALTER TABLE plain RENAME TO entries;"),
                   "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::TempDir dir;
    const fs::path file = dir.path() / "values.db";
    std::string bytes = MadeStore().main;
    if (c.damage) c.damage(bytes);
    WriteFile(file, bytes);
    WriteFile(file.string() + ".bak", MadeStore().copy);
    if (c.damageFile) c.damageFile(file);
    if (HasFatalFailure()) return;
    {
      Log::Capture log;
      KeyValueStore store(file);
      EXPECT_EQ(store.GetInt("QRVLevel", 1), kLevel);
      EXPECT_EQ(store.GetInt("QRVCoin", 1), kCoins);
      EXPECT_EQ(store.GetInt("VibratorEnable", 0), 1);
      EXPECT_EQ(log.Count(Level::Warning, "is damaged"), 1u);
      EXPECT_EQ(log.Count(Level::Warning,
                          "restored 3 values from the last good copy '" + file.string() + ".bak'"),
                1u);
      EXPECT_EQ(SetAside(dir.path()), 1u);
      EXPECT_TRUE(store.persistent());
      store.SetInt("QRVLevel", kLevel + 1);
      EXPECT_TRUE(store.persistent());
      EXPECT_EQ(log.Count(Level::Warning, ""), 1u);
    }
    // The fresh file is whole: it opens with no word and takes saves.
    Log::Capture log;
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.GetInt("QRVLevel", 1), kLevel + 1);
    EXPECT_EQ(reopened.GetInt("QRVCoin", 1), kCoins);
    EXPECT_EQ(log.Count(Level::Warning, ""), 0u);
  }
}

// Damaged copies of the file (every header byte flipped, flips over every page, truncations)
// are opened three ways: next to its good copy, with no copy, and with the main file gone and
// the copy damaged instead. Each ends as harmless (no word, level 5), restored (a warning, level
// 5), or said (a warning that progress could not be recovered); none is lost silently.
TEST(StoreRecovery, NoDamagedStoreStartsOverSilently) {
  struct Damage {
    std::string name;
    std::string bytes;
  };
  std::vector<Damage> damages;
  const std::string& healthy = MadeStore().main;
  for (std::size_t at = 0; at < 100; ++at) {  // every header byte
    std::string b = healthy;
    b[at] ^= 0x01;
    damages.push_back({"header byte " + std::to_string(at) + " ^ 0x01", std::move(b)});
  }
  for (std::size_t at = 100; at < healthy.size(); at += 37)
    for (const char mask : {'\x01', '\xff'}) {
      std::string b = healthy;
      b[at] ^= mask;
      damages.push_back(
          {"byte " + std::to_string(at) + " ^ " + std::to_string(mask & 0xff), std::move(b)});
    }
  for (std::size_t size = 1; size < healthy.size(); size += size < 200 ? 20 : 331)
    damages.push_back({"truncated to " + std::to_string(size), healthy.substr(0, size)});
  damages.push_back({"truncated by one byte", healthy.substr(0, healthy.size() - 1)});

  enum class Scene { MainDamagedCopyGood, MainDamagedNoCopy, MainGoneCopyDamaged };
  std::size_t total = 0;
  for (const Scene scene :
       {Scene::MainDamagedCopyGood, Scene::MainDamagedNoCopy, Scene::MainGoneCopyDamaged}) {
    std::size_t cases = 0, harmless = 0, restored = 0, said = 0;
    std::vector<std::string> lost;
    // Next to a good copy every damage is opened; the other two scenes take every third.
    const std::size_t step = scene == Scene::MainDamagedCopyGood ? 1 : 3;
    for (std::size_t i = 0; i < damages.size(); i += step) {
      const Damage& d = damages[i];
      ++cases;
      Testing::TempDir dir;
      const fs::path file = dir.path() / "values.db";
      if (scene == Scene::MainGoneCopyDamaged) {
        WriteFile(file.string() + ".bak", d.bytes);
      } else {
        WriteFile(file, d.bytes);
        if (scene == Scene::MainDamagedCopyGood)
          WriteFile(file.string() + ".bak", MadeStore().copy);
      }
      Log::Capture log;
      KeyValueStore store(file);
      const bool kept =
          store.GetInt("QRVLevel", 1) == kLevel && store.GetInt("QRVCoin", 1) == kCoins;
      if (kept && log.Count(Level::Warning, "") == 0)
        ++harmless;
      else if (kept && log.Count(Level::Warning, "restored") == 1)
        ++restored;
      else if (!kept && log.Count(Level::Warning, "progress could not be recovered") == 1)
        ++said;
      else
        lost.push_back(d.name);
    }
    const char* names[] = {"main damaged, good copy", "main damaged, no copy",
                           "main gone, copy damaged"};
    std::cout << "sweep (" << names[static_cast<int>(scene)] << "): " << cases
              << " cases: harmless " << harmless << ", restored from the copy " << restored
              << ", not recovered (said so) " << said << ", lost silently " << lost.size() << "\n";
    for (const std::string& name : lost) ADD_FAILURE() << "lost silently: " << name;
    // With a good copy beside it, every damaged file gets its values back.
    if (scene == Scene::MainDamagedCopyGood) {
      EXPECT_EQ(said, 0u);
    }
    total += cases;
  }
  EXPECT_GT(total, 1300u);
}

}  // namespace
}  // namespace Quorvel::Platform

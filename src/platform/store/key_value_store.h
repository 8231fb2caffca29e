#pragma once
// KeyValueStore: the persistent map from text keys to typed entries (32-bit integer,
// single-precision float, text), on an SQLite file.
//
// Reads come from memory (the file is read once when it opens). Each write is one
// transaction in WAL mode with synchronous=FULL, so a value is on the device when the write
// returns, even across a power cut. Keys reach SQL only as bound parameters. Every write also
// stores a checksum of all entries, and after it a last good copy of the file is kept beside
// it as "<name>.bak" (SQLite's online backup, itself atomic).
//
// Opening never fails the game, and never waits on a lock:
//   - a damaged or foreign file (not a database, corrupt, failing its integrity check or its
//     checksum, a table that is not ours, a header SQLite will not write) is moved aside with
//     its -wal and -shm files as "<name>.corrupt-<UTC time>" (kept, never deleted), and the
//     values come back from the copy; a warning says which, or that nothing could be recovered;
//   - a missing or empty file next to a good copy gets the copy's values back;
//   - a busy, full, read-only or unreachable file is not damage: it is reported and left
//     alone, and the session starts from the copy (or defaults). Every later save tries the
//     file again; once it opens, the session's changes are written only if the file still
//     holds what the session started from. Otherwise the file's progress is kept, the session
//     stays in memory, and the log says so.
// Changes that never reached the file are listed in the log when the store closes.
// A read of a key holding another kind than the one asked for gives the reader's default.
//
// Values that belong together (a level and the coins it banked) are changed under a Batch:
// they reach the file in one transaction when the outermost batch ends, so a process killed
// in between leaves both old or both new, never one of each. Reads see the changes at once.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store/store_file.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Quorvel::Platform {

class KeyValueStore {
 public:
  static constexpr std::string_view kFileName = "saved_values.db";
  // The key of the checksum row; the store's own, refused to callers.
  static constexpr std::string_view kChecksumKey = StoreFile::kChecksumKey;

  explicit KeyValueStore(std::filesystem::path file);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Holds back the writes of `store` until the last live Batch on it ends, then writes them
  // in one transaction. The store must outlive the batch.
  class Batch {
   public:
    explicit Batch(KeyValueStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    KeyValueStore& store_;
  };

  const std::filesystem::path& file() const { return file_; }
  std::filesystem::path copyFile() const { return file_.string() + ".bak"; }
  // True when every value is in the file; false while some live in memory only.
  bool persistent() const {
    return db_ != nullptr && !detached_ && pending_.empty() && !pendingDeleteAll_;
  }
  // True once the file turned out to hold progress this session did not start from: the
  // session's values then stay in memory for good.
  bool detached() const { return detached_; }

  // The game's store: opened on first use as kFileName in ResolveDataDir(), unless
  // OpenShared put it elsewhere first (the program does, from --data-dir; tests point it at a
  // temporary folder).
  static KeyValueStore& Shared();
  // Replaces the game's store by one in the data folder (see ResolveDataDir); without a home
  // folder the store keeps its values in memory.
  static KeyValueStore& OpenSharedIn(const std::string& dataDirFromCommandLine);
  // Replaces the game's store by one on `file`.
  static KeyValueStore& OpenShared(std::filesystem::path file);
  // Closes the game's store (tests).
  static void CloseShared();

 private:
  using Entry = StoreFile::Entry;
  using Entries = StoreFile::Entries;

  enum class OpenResult { Open, Damaged, Unavailable };

  // At construction: opens the file, sets damage aside and falls back on the copy.
  void Open();
  // From a save while the file was out of reach: opens it and decides whether the session's
  // changes may go in.
  void Reconnect();
  // Opens and checks file_, reading its entries into `loaded`; no effect on memory.
  OpenResult TryOpen(std::string& problem, Entries& loaded);
  // The copy's entries, if it exists and passes every check.
  std::optional<Entries> ReadCopy(std::string& problem) const;
  // False when the file could not be moved (it is then left as it is).
  bool MoveAside(const std::string& reason, std::string& aside);
  // Puts the copy's values (or defaults) in memory after the file was set aside, and says so.
  void RecoverFromCopy(const std::string& why);
  void Close();

  void Write(std::string_view key, Entry value);
  // Flushes now unless a batch holds the writes back.
  void Changed();
  void Erase(std::string_view key);
  // Writes every pending change in one transaction; reports and keeps them on failure.
  void Flush();
  bool WritePending(std::string& problem, int& code);
  void UpdateCopy();
  bool HasCopy() const;
  void MarkAllPending();

  template <class T>
  const T* Find(std::string_view key) const;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  Entries entries_;
  std::set<std::string, std::less<>> pending_;  // keys changed in memory, not yet in the file
  bool pendingDeleteAll_ = false;
  int batchDepth_ = 0;
  // What memory started from when the file could not be read (the copy's values, or none).
  std::optional<Entries> baseline_;
  bool detached_ = false;
  bool copyWarned_ = false;
  struct CloseConnection {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, CloseConnection> copyDb_;  // open from the first update of the copy
};

}  // namespace Quorvel::Platform

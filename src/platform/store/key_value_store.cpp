/*
 * Keeps the entries in memory and carries changes to the database by key name. A setter or delete
 * alters entries_, notes the key in pending_ and, outside a batch, calls Flush, which reconnects
 * if needed, runs WritePending and then refreshes the copy. A null db_ means the file is out of
 * reach and is tried again on the next Flush; detached_ ends those tries for the life of the
 * store. baseline_ remembers what an offline session started from, so that Reconnect can tell
 * whether the file has moved on. Pending marks are dropped only after a commit, so a failed save
 * loses nothing from memory.
 */
#include "platform/store/key_value_store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <functional>
#include <system_error>

#include "platform/log/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/store_persist.h"

namespace Quorvel::Platform {
namespace fs = std::filesystem;
using StoreFile::Describe;
using StoreFile::Exec;
using StoreFile::IsDamage;
using StoreFile::Statement;
namespace {

// A connection, closed with the object.
struct Connection {
  sqlite3* db = nullptr;
  // SQLite can hand back a handle even when opening fails, and that handle has to be closed too.
  ~Connection() {
    if (db) sqlite3_close_v2(db);
  }
};

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Looks at the name itself without following a link, so a dangling link counts as existing and its
// name is not taken for free.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The slot is built on first use and destroyed at normal program exit, which runs the store's
// destructor and with it the last Flush.
std::unique_ptr<KeyValueStore>& SharedSlot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) { Open(); }

// One last Flush may still reach a file that was busy or missing earlier; whatever remains is
// reported. With "coins" and "level" pending after a delete-all, the log counts 3 changes and
// lists "coins, level, (delete all)".
KeyValueStore::~KeyValueStore() {
  if (!detached_ && (!pending_.empty() || pendingDeleteAll_)) Flush();
  if (!pending_.empty() || pendingDeleteAll_) {
    std::string keys;
    for (const std::string& key : pending_) keys += (keys.empty() ? "" : ", ") + key;
    if (pendingDeleteAll_) keys += keys.empty() ? "(delete all)" : ", (delete all)";
    Log::Warning(fmt::format("saved values: {} changes never reached '{}' and are lost at exit: {}",
                             pending_.size() + (pendingDeleteAll_ ? 1 : 0),
                             file_.empty() ? std::string("(no data folder)") : file_.string(),
                             keys));
  }
  Close();
}

void KeyValueStore::CloseConnection::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void KeyValueStore::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Needed whenever the file is new or empty while memory is not: WritePending writes just the keys
// in pending_, so unmarked entries would be absent from the file.
void KeyValueStore::MarkAllPending() {
  for (const auto& [key, value] : entries_) pending_.insert(key);
}

void KeyValueStore::Open() {
  std::string problem;
  Entries loaded;
  OpenResult result = TryOpen(problem, loaded);
  if (result == OpenResult::Open) {
    std::string copyProblem;
    if (loaded.empty() && HasCopy()) {
      // The file went missing or was emptied behind our back: the copy still holds the values.
      std::optional<Entries> copy = ReadCopy(copyProblem);
      // An empty copy has nothing to restore, so it falls through to the normal start without a
      // warning.
      if (copy && !copy->empty()) {
        entries_ = std::move(*copy);
        Log::Warning(fmt::format(
            "saved values: '{}' holds no values; restored {} values from the last good copy '{}'",
            file_.string(), entries_.size(), copyFile().string()));
        MarkAllPending();
        Flush();
        return;
      }
      if (!copy)
        Log::Warning(fmt::format(
            "saved values: '{}' holds no values and progress could not be recovered: the last "
            "good copy '{}' cannot be used ({}); starting with defaults",
            file_.string(), copyFile().string(), copyProblem));
    }
    entries_ = std::move(loaded);
    // Makes the first copy for a store that has none yet. An existing copy is left as it is until
    // the next successful write.
    if (!HasCopy() && !readOnly_) UpdateCopy();
    return;
  }
  if (result == OpenResult::Damaged) {
    std::string aside;
    if (MoveAside(problem, aside)) {
      RecoverFromCopy(fmt::format("'{}' is damaged ({}); moved it aside to '{}'", file_.string(),
                                  problem, aside));
      Entries fresh;
      // The damaged file has been renamed, so this creates a new one under the old name.
      // RecoverFromCopy has already filled memory, and all of it has to be written.
      if (TryOpen(problem, fresh) == OpenResult::Open) {
        MarkAllPending();
        Flush();
        return;
      }
      problem = "a fresh file failed too: " + problem;
    } else {
      RecoverFromCopy(
          fmt::format("'{}' is damaged ({}) but cannot be moved aside", file_.string(), problem));
      // Never written over: it is kept as it was found.
      detached_ = true;
      Close();
      return;
    }
  }
  Close();
  // Not damage: the file is left alone, and the session starts from what it last held.
  std::string copyProblem;
  std::optional<Entries> copy = HasCopy() ? ReadCopy(copyProblem) : std::nullopt;
  // Set even when there is no copy: an empty baseline records that the session started from
  // nothing. If the file later turns out to hold values, Reconnect sees the difference and leaves
  // them alone.
  baseline_ = copy ? *copy : Entries{};
  entries_ = *baseline_;
  Log::Warning(fmt::format(
      "saved values: cannot open '{}': {}; {}; changes are kept in memory and written once the "
      "file can be reached and still holds them",
      file_.string(), problem,
      copy ? fmt::format("playing from the last good copy '{}' ({} values)", copyFile().string(),
                         copy->size())
           : std::string("playing from defaults")));
}

void KeyValueStore::RecoverFromCopy(const std::string& why) {
  std::string copyProblem = "there is none";
  std::optional<Entries> copy = HasCopy() ? ReadCopy(copyProblem) : std::nullopt;
  if (copy && !copy->empty()) {
    entries_ = std::move(*copy);
    // Memory now equals the copy, so changes noted against the earlier contents no longer apply.
    // Open marks every entry again once it has a fresh file.
    pending_.clear();
    pendingDeleteAll_ = false;
    Log::Warning(fmt::format("saved values: {}; restored {} values from the last good copy '{}'",
                             why, entries_.size(), copyFile().string()));
    return;
  }
  if (copy) copyProblem = "it holds no values";
  // Memory may hold values loaded from the damaged file before it showed the fault; they are
  // kept and written into the fresh file.
  Log::Warning(fmt::format(
      "saved values: {}; progress could not be recovered: the last good copy '{}' cannot be "
      "used ({}); {}",
      why, copyFile().string(), copyProblem,
      entries_.empty() ? "starting with defaults" : "keeping the values read before the damage"));
}

// Called from Flush when db_ is null. It leaves db_ open only if the pending changes may be
// written; on the other paths it closes the connection, and Flush stops there.
void KeyValueStore::Reconnect() {
  std::string problem;
  Entries stored;
  OpenResult result = TryOpen(problem, stored);
  if (result == OpenResult::Damaged) {
    std::string aside;
    if (!MoveAside(problem, aside)) {
      Close();
      return;
    }
    Log::Warning(fmt::format(
        "saved values: '{}' is damaged ({}); moved it aside to '{}' and writing this session's "
        "values into a fresh file",
        file_.string(), problem, aside));
    stored.clear();
    result = TryOpen(problem, stored);
    if (result == OpenResult::Open) MarkAllPending();
  }
  if (result != OpenResult::Open) {
    Close();
    return;  // still out of reach: the next save tries again
  }
  // The whole maps are compared, values included. Starting from coins = 5, a file that still says
  // 5 accepts this session's changes, while one that says 9 detaches the store. An empty file has
  // no progress to lose and is accepted.
  if (baseline_ && !stored.empty() && stored != *baseline_) {
    // The file holds progress this session never saw; writing the session over it would lose
    // that progress.
    Log::Warning(fmt::format(
        "saved values: '{}' can be reached again but holds values this session did not start "
        "from; keeping them, and this session's {} changes stay in memory only",
        file_.string(), pending_.size() + (pendingDeleteAll_ ? 1 : 0)));
    detached_ = true;
    Close();
    return;
  }
  // The session started from what the file holds (or the file is new): its changes go in.
  if (baseline_ && stored.empty()) MarkAllPending();
  // Keys the session did not touch take the file's value; pending keys keep the session's. A key
  // deleted in this session is pending too, so it does not come back, and after a delete-all
  // nothing does.
  for (auto& [key, value] : stored)
    if (!pending_.contains(key) && !pendingDeleteAll_) entries_.insert_or_assign(key, value);
  baseline_.reset();
}

// Sets db_ and readOnly_ as well as `loaded`. On failure db_ may still hold a connection, so
// callers have to close it, directly or through MoveAside, before giving up or trying again.
KeyValueStore::OpenResult KeyValueStore::TryOpen(std::string& problem, Entries& loaded) {
  Close();
  loaded.clear();
  if (file_.empty()) {
    problem = "there is no data folder";
    return OpenResult::Unavailable;
  }
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  if (ec) {
    problem = "cannot make its folder: " + ec.message();
    return OpenResult::Unavailable;
  }
  // The header is examined before SQLite opens the file, so one that fails here is not touched by
  // SQLite at all.
  problem = StoreFile::HeaderProblem(file_);
  if (!problem.empty()) return OpenResult::Damaged;
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    problem = Describe(db_, rc);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
  }
  // Until the file has passed its checks, closing must neither checkpoint into it nor delete
  // its -wal file: a damaged store is kept exactly as it was found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Never wait for a lock: a busy file is tried again with the next save, not by stalling it.
  sqlite3_busy_timeout(db_, 0);
  // SQLite may fall back to read-only access when a file opened for writing is write-protected, so
  // a successful open does not prove that it can be written.
  readOnly_ = sqlite3_db_readonly(db_, "main") == 1;

  // Stays empty for a read-only file, because switching the journal mode and creating the table
  // both need to write. For a writable file the steps stop at the first failure and return its
  // code.
  std::function<int()> prepare;
  if (!readOnly_)
    prepare = [this] {
      int rc = Exec(db_, "PRAGMA journal_mode=WAL");
      if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=FULL");
      if (rc == SQLITE_OK)
        rc = Exec(db_,
                  "CREATE TABLE IF NOT EXISTS entries ("
                  "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)");
      return rc;
    };
  bool damaged = false;
  if (!StoreFile::ReadChecked(db_, prepare, loaded, problem, damaged)) {
    // This matches the literal wording that ReadChecked puts in `problem`; if that text changes,
    // this line has to change with it.
    if (!damaged && readOnly_ && problem == "the file has no saved values")
      problem = "the file is read-only and has no saved values";
    return damaged ? OpenResult::Damaged : OpenResult::Unavailable;
  }
  // The file has passed its checks, so closing may again move the -wal contents into it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (readOnly_)
    Log::Warning(fmt::format("saved values: '{}' is read-only; changes are kept in memory only",
                             file_.string()));
  return OpenResult::Open;
}

std::optional<KeyValueStore::Entries> KeyValueStore::ReadCopy(std::string& problem) const {
  // No create flag is used below, so a copy that has vanished is an error and not a new, empty
  // store. The empty prepare step means no table is made either.
  problem = StoreFile::HeaderProblem(copyFile());
  if (!problem.empty()) return std::nullopt;
  Connection copy;
  // Read-write so that a copy interrupted while being written is rolled back first.
  int rc = sqlite3_open_v2(copyFile().c_str(), &copy.db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    problem = Describe(copy.db, rc);
    return std::nullopt;
  }
  sqlite3_busy_timeout(copy.db, 0);
  Entries loaded;
  bool damaged = false;
  if (!StoreFile::ReadChecked(copy.db, {}, loaded, problem, damaged)) return std::nullopt;
  return loaded;
}

bool KeyValueStore::HasCopy() const { return !file_.empty() && Exists(copyFile()); }

void KeyValueStore::UpdateCopy() {
  const auto failed = [this](const std::string& why) {
    // Once per store: the main file still holds every value.
    if (copyWarned_) return;
    copyWarned_ = true;
    Log::Warning(fmt::format("saved values: could not update the last good copy '{}': {}",
                             copyFile().string(), why));
  };
  // The copy's connection stays open. The copy need not be durable (the main file is): in WAL
  // mode without a sync per commit it stays whole across a kill or a power cut, at the cost of
  // maybe its last update, and a save pays no second device flush.
  if (!copyDb_) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(copyFile().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // Owned before rc is looked at, so a handle from a failed open is closed as well.
    copyDb_.reset(db);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, 0);
      rc = Exec(db, "PRAGMA journal_mode=WAL");
    }
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) {
      // The message has to be fetched before the reset, which closes the connection it is read
      // from.
      const std::string why = Describe(db, rc);
      copyDb_.reset();
      return failed(why);
    }
  }
  // Backup errors are recorded on the destination connection, which is why the failure below asks
  // copyDb_ and not db_.
  sqlite3_backup* backup = sqlite3_backup_init(copyDb_.get(), "main", db_, "main");
  if (!backup) {
    const std::string why = Describe(copyDb_.get(), sqlite3_errcode(copyDb_.get()));
    copyDb_.reset();
    return failed(why);
  }
  // -1 copies all the pages in one step, so success is SQLITE_DONE; a busy or failed step gives
  // another code. The connection is then dropped and the next update opens a new one.
  const int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    copyDb_.reset();
    return failed(Describe(nullptr, rc));
  }
  // A success arms the warning again: a run of failures is logged once, and a later run is logged
  // anew.
  copyWarned_ = false;
}

// The connection is closed first, since an open one would go on using the file under its new name.
// The caller gets the chosen name in `aside`.
bool KeyValueStore::MoveAside(const std::string& reason, std::string& aside) {
  Close();
  const std::string base = file_.string() + ".corrupt-" + UtcStamp();
  aside = base;
  // The database name and both companion names have to be free, so that no rename overwrites a
  // file kept earlier. A second move within the same second gets the suffix "-2", the next "-3".
  for (int n = 2; Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm"); ++n)
    aside = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  if (ec) {
    Log::Warning(fmt::format(
        "saved values: '{}' is damaged ({}) but cannot be moved aside: {}; values are kept in "
        "memory only",
        file_.string(), reason, ec.message()));
    return false;
  }
  // SQLite finds these files by the database's name. They have to follow it to the new name, both
  // to stay with their contents and to keep a fresh database from meeting an old log.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file_.string() + suffix;
    if (Exists(companion)) fs::rename(companion, aside + suffix, ec);
  }
  return true;
}

// Null stands both for a missing key and for an entry of another kind. The pointer leads into
// entries_, so it must not be kept across a write or delete.
template <class T>
const T* KeyValueStore::Find(std::string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const int* v = Find<int>(key);
  return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const { return entries_.contains(key); }

void KeyValueStore::SetInt(std::string_view key, int value) { Write(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Write(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Write(key, std::string(value));
}

void KeyValueStore::Write(std::string_view key, Entry value) {
  // WritePending stores the checksum under this key, so a caller's value there would be
  // overwritten by it.
  if (key == kChecksumKey)
    throw std::invalid_argument(
        fmt::format("saved values: the key '{}' is the store's own", kChecksumKey));
  entries_.insert_or_assign(std::string(key), std::move(value));
  // Only the name is noted; the value is read from entries_ when it is written. Ten changes to one
  // key inside a batch therefore become one row write.
  pending_.emplace(key);
  Changed();
}

void KeyValueStore::Changed() {
  if (batchDepth_ == 0) Flush();
}

KeyValueStore::Batch::~Batch() {
  // With two nested batches the inner end takes the depth from 2 to 1 and writes nothing; the
  // outer end reaches 0 and flushes. A batch that changed nothing skips Flush and so does not try
  // to reconnect.
  if (--store_.batchDepth_ == 0 && (!store_.pending_.empty() || store_.pendingDeleteAll_))
    store_.Flush();
}

void KeyValueStore::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  // A key absent from memory but still pending was deleted earlier without reaching the file, so
  // it goes on to another write attempt.
  if (it == entries_.end() && !pending_.contains(key)) return;
  if (it != entries_.end()) entries_.erase(it);
  pending_.emplace(key);
  Changed();
}

void KeyValueStore::DeleteAll() {
  entries_.clear();
  // The table-wide delete covers the earlier changes. Later ones are noted on top and applied
  // after it: a delete-all followed by coins = 5 in one batch leaves coins as the only caller's
  // key.
  pending_.clear();
  pendingDeleteAll_ = true;
  Changed();
}

void KeyValueStore::Flush() {
  if (detached_) return;          // said so when it detached; listed again at exit
  if (!db_) Reconnect();          // the file may be reachable again
  if (!db_ || detached_) return;  // Reconnect reported it
  if (pending_.empty() && !pendingDeleteAll_) return;
  // Whatever this writes (the values, their copy, a damaged file set aside) is kept.
  struct Persist {
    // Runs on each way out below this point, success or failure, and after UpdateCopy has
    // finished.
    ~Persist() { PersistWrittenFiles(); }
  } persist;
  std::string problem;
  int code = SQLITE_OK;
  // The copy is refreshed only after a commit, so a failed write leaves the last good copy alone.
  if (WritePending(problem, code)) return UpdateCopy();
  if (IsDamage(code)) {
    // The file went bad under us: set it aside and write everything into a fresh one.
    std::string aside;
    Entries fresh;
    if (MoveAside(problem, aside)) {
      Log::Warning(fmt::format(
          "saved values: '{}' is damaged ({}); moved it aside to '{}' and writing the values "
          "into a fresh file",
          file_.string(), problem, aside));
      if (TryOpen(problem, fresh) == OpenResult::Open) {
        // The fresh file lacks everything saved earlier, so writing just the latest changes would
        // drop the rest. This second attempt is not repeated: if it fails, the connection is
        // closed and the values stay pending.
        MarkAllPending();
        if (WritePending(problem, code)) return UpdateCopy();
      }
    }
    Close();
  }
  Log::Warning(fmt::format(
      "saved values: could not write to '{}': {}; the values are kept in memory and written "
      "with the next save",
      file_.string(), problem));
}

bool KeyValueStore::WritePending(std::string& problem, int& code) {
  // The description is taken before the rollback, which would replace the connection's last error.
  // The rollback's own result is ignored, since a failed BEGIN leaves nothing to undo.
  auto fail = [&](int rc) {
    code = rc;
    problem = Describe(db_, rc);
    Exec(db_, "ROLLBACK");
    return false;
  };
  // Takes the write lock at once, so a file busy with another writer fails here, before any row
  // has changed.
  int rc = Exec(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return fail(rc);
  if (pendingDeleteAll_) {
    rc = Exec(db_, "DELETE FROM entries");
    if (rc != SQLITE_OK) return fail(rc);
  }
  Statement upsert(db_,
                   "INSERT INTO entries (key, kind, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  if (upsert.prepareCode() != SQLITE_OK) return fail(upsert.prepareCode());
  Statement erase(db_, "DELETE FROM entries WHERE key = ?1");
  if (erase.prepareCode() != SQLITE_OK) return fail(erase.prepareCode());
  for (const std::string& key : pending_) {
    const auto it = entries_.find(key);
    // A pending key with no entry in memory was deleted, so its row is removed; otherwise the row
    // is inserted or replaced.
    Statement& s = it == entries_.end() ? erase : upsert;
    // A statement that has been stepped has to be reset before it takes new values, and a reset
    // alone keeps the old ones bound.
    sqlite3_reset(s.get());
    sqlite3_clear_bindings(s.get());
    sqlite3_bind_text(s.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (it != entries_.end()) {
      if (const int* i = std::get_if<int>(&it->second)) {
        sqlite3_bind_int(s.get(), 2, StoreFile::kIntKind);
        sqlite3_bind_int(s.get(), 3, *i);
      } else if (const float* f = std::get_if<float>(&it->second)) {
        sqlite3_bind_int(s.get(), 2, StoreFile::kFloatKind);
        // Widening a float to double is exact, so narrowing it again gives the same float.
        sqlite3_bind_double(s.get(), 3, *f);
      } else {
        const std::string& t = std::get<std::string>(it->second);
        sqlite3_bind_int(s.get(), 2, StoreFile::kTextKind);
        sqlite3_bind_text(s.get(), 3, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      }
    }
    rc = s.Step();
    if (rc != SQLITE_DONE) return fail(rc);
  }
  // The checksum of everything in memory, which is now what the file holds.
  sqlite3_reset(upsert.get());
  sqlite3_clear_bindings(upsert.get());
  sqlite3_bind_text(upsert.get(), 1, kChecksumKey.data(), static_cast<int>(kChecksumKey.size()),
                    SQLITE_STATIC);
  sqlite3_bind_int(upsert.get(), 2, StoreFile::kChecksumKind);
  // pending_ has to cover every difference between memory and file; a missed key would make this
  // checksum disagree with the rows. Writing it in the same transaction keeps the two in step.
  sqlite3_bind_int64(upsert.get(), 3, StoreFile::Checksum(entries_));
  rc = upsert.Step();
  if (rc != SQLITE_DONE) return fail(rc);
  rc = Exec(db_, "COMMIT");
  if (rc != SQLITE_OK) return fail(rc);
  pending_.clear();
  pendingDeleteAll_ = false;
  return true;
}

KeyValueStore& KeyValueStore::Shared() {
  if (!SharedSlot()) OpenSharedIn({});
  return *SharedSlot();
}

KeyValueStore& KeyValueStore::OpenSharedIn(const std::string& dataDirFromCommandLine) {
  fs::path dir;
  try {
    // Without a home folder this throws and dir stays empty. TryOpen then reports an empty path as
    // unavailable, which gives a store that works in memory.
    dir = ResolveDataDir(dataDirFromCommandLine);
  } catch (const std::exception& e) {
    Log::Warning(std::string(e.what()) + "; saved values are kept in memory only");
  }
  return OpenShared(dir.empty() ? fs::path() : dir / kFileName);
}

KeyValueStore& KeyValueStore::OpenShared(fs::path file) {
  std::unique_ptr<KeyValueStore>& slot = SharedSlot();
  // The old store has to write and close before the new one opens, as both may use the same file;
  // plain assignment would build the new one first. References to the old store end here.
  slot.reset();
  slot = std::make_unique<KeyValueStore>(std::move(file));
  return *slot;
}

void KeyValueStore::CloseShared() { SharedSlot().reset(); }

}  // namespace Quorvel::Platform

#include "platform/store/key_value_store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <system_error>

#include "platform/log/log.h"
#include "platform/store/data_dir.h"

namespace Quorvel::Platform {
namespace fs = std::filesystem;
namespace {

constexpr int kIntKind = 1;
constexpr int kTextKind = 2;
constexpr int kFloatKind = 3;
constexpr int kChecksumKind = 9;

// A prepared statement, finalized with the object.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) {
    rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }
  int Step() { return sqlite3_step(stmt_); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// A connection, closed with the object.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() {
    if (db) sqlite3_close_v2(db);
  }
};

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// While a file is being read for its checks, a plain error is the file's doing too (an
// unsupported schema format, a schema SQLite cannot parse); a busy, full or unreachable file is
// not.
bool IsDamageWhileReading(int code) {
  const int primary = code & 0xff;
  return IsDamage(code) || primary == SQLITE_ERROR || primary == SQLITE_FORMAT ||
         primary == SQLITE_SCHEMA || primary == SQLITE_MISMATCH || primary == SQLITE_RANGE;
}

std::string Describe(sqlite3* db, int code) {
  return fmt::format("{} ({})", db ? sqlite3_errmsg(db) : sqlite3_errstr(code), code);
}

// Runs SQL without results; returns the SQLite code.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// SQLite reads a file whose write version is unknown as read-only for ever, and one whose
// read version is unknown not at all; neither is a file we wrote.
// A non-empty file shorter than a page would be read as a new, empty database.
std::string HeaderProblem(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[100];
  if (!in.read(header, sizeof header)) {
    if (in.gcount() > 0) return fmt::format("only {} bytes, too short for a database", in.gcount());
    return {};
  }
  if (std::string_view(header, 16) != std::string_view("SQLite format 3\0", 16)) return {};
  const auto version = [&](int at) { return static_cast<unsigned char>(header[at]); };
  for (const int at : {18, 19})
    if (version(at) != 1 && version(at) != 2)
      return fmt::format("unknown file format version {} at header byte {}", version(at), at);
  return {};
}

// FNV-1a over every entry in key order: a flipped byte in a key, a kind or a value, which no
// SQLite check sees, changes it.
template <class Map>
std::int64_t Checksum(const Map& entries) {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](const void* data, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  for (const auto& [key, value] : entries) {
    const std::uint64_t keySize = key.size();
    mix(&keySize, sizeof keySize);
    mix(key.data(), key.size());
    const std::uint64_t kind = value.index();
    mix(&kind, sizeof kind);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            const std::uint64_t size = v.size();
            mix(&size, sizeof size);
            mix(v.data(), v.size());
          } else {
            mix(&v, sizeof v);
          }
        },
        value);
  }
  return static_cast<std::int64_t>(h);
}

// Checks an open connection's file as ours (integrity, schema, checksum) and reads its entries.
// The journal mode and our table are set up before the schema is read when `prepare` is given.
template <class Entries, class Entry>
bool ReadChecked(sqlite3* db, const std::function<int()>& prepare, Entries& loaded,
                 std::string& problem, bool& damaged) {
  damaged = false;
  const auto failed = [&](int rc) {
    problem = Describe(db, rc);
    damaged = IsDamageWhileReading(rc);
    return false;
  };
  // The store is a few pages: the full check (indexes included) costs nothing.
  {
    Statement check(db, "PRAGMA integrity_check");
    int rc = check.prepareCode();
    if (rc != SQLITE_OK) return failed(rc);
    rc = check.Step();
    if (rc == SQLITE_ROW) {
      const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
      if (!first || std::string_view(first) != "ok") {
        problem = std::string("integrity check failed: ") + (first ? first : "no result");
        damaged = true;
        return false;
      }
    } else if (rc != SQLITE_DONE) {
      return failed(rc);
    }
  }
  // A database with tables but none of ours belongs to something else: it is left unchanged
  // (the journal mode and our table would both write into it) and moved aside.
  {
    Statement schema(db,
                     "SELECT count(*), count(CASE WHEN type = 'table' AND name = 'entries' "
                     "THEN 1 END) FROM sqlite_master");
    int rc = schema.prepareCode();
    if (rc == SQLITE_OK) rc = schema.Step();
    if (rc != SQLITE_ROW) return failed(rc);
    if (sqlite3_column_int(schema.get(), 0) > 0 && sqlite3_column_int(schema.get(), 1) == 0) {
      problem = "not a saved-values file (it holds other tables and not ours)";
      damaged = true;
      return false;
    }
  }
  if (prepare) {
    const int rc = prepare();
    if (rc != SQLITE_OK) {
      problem = Describe(db, rc);
      damaged = IsDamage(rc);
      return false;
    }
  }
  // An "entries" table that is not ours is foreign; one without its key constraint takes no
  // saves.
  {
    Statement columns(db,
                      "SELECT group_concat(name, ','), count(CASE WHEN name = 'key' AND pk = 1 "
                      "THEN 1 END) FROM pragma_table_info('entries')");
    int rc = columns.prepareCode();
    if (rc == SQLITE_OK) rc = columns.Step();
    if (rc != SQLITE_ROW) return failed(rc);
    const auto* names = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
    if (!names) {
      problem = "the file has no saved values";
      return false;
    }
    if (std::string_view(names) != "key,kind,value") {
      problem = "not a saved-values file (its entries table has other columns)";
      damaged = true;
      return false;
    }
    if (sqlite3_column_int(columns.get(), 1) != 1) {
      problem = "its entries table has lost its primary key";
      damaged = true;
      return false;
    }
  }
  Statement select(db, "SELECT key, kind, value FROM entries");
  int rc = select.prepareCode();
  if (rc != SQLITE_OK) return failed(rc);
  int skipped = 0;
  int checksums = 0;
  std::optional<std::int64_t> stored;
  while ((rc = select.Step()) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    const int kind = sqlite3_column_int(s, 1);
    const int type = sqlite3_column_type(s, 2);
    if (kind == kIntKind && type == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(s, 2);
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        loaded.emplace(std::move(key), Entry(static_cast<int>(v)));
        continue;
      }
    } else if (kind == kFloatKind && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      loaded.emplace(std::move(key), Entry(static_cast<float>(sqlite3_column_double(s, 2))));
      continue;
    } else if (kind == kTextKind && type == SQLITE_TEXT) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      loaded.emplace(
          std::move(key),
          Entry(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 2)))));
      continue;
    } else if (kind == kChecksumKind) {
      ++checksums;
      if (type == SQLITE_INTEGER && key == KeyValueStore::kChecksumKey)
        stored = sqlite3_column_int64(s, 2);
      continue;
    }
    ++skipped;
  }
  if (rc != SQLITE_DONE) return failed(rc);
  // Files written before the checksum have none; from one with a checksum, a missing or
  // unreadable entry is damage.
  if (checksums > 0 || stored) {
    if (checksums != 1 || !stored || *stored != Checksum(loaded) || skipped > 0) {
      problem = "its entries do not match their checksum";
      damaged = true;
      return false;
    }
  } else if (skipped > 0) {
    Log::Warning(fmt::format("saved values: ignored {} unreadable entries in '{}'", skipped,
                             sqlite3_db_filename(db, "main")));
  }
  return true;
}

std::unique_ptr<KeyValueStore>& SharedSlot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) { Open(); }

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
    if (!HasCopy() && !readOnly_) UpdateCopy();
    return;
  }
  if (result == OpenResult::Damaged) {
    std::string aside;
    if (MoveAside(problem, aside)) {
      RecoverFromCopy(fmt::format("'{}' is damaged ({}); moved it aside to '{}'", file_.string(),
                                  problem, aside));
      Entries fresh;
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
  for (auto& [key, value] : stored)
    if (!pending_.contains(key) && !pendingDeleteAll_) entries_.insert_or_assign(key, value);
  baseline_.reset();
}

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
  problem = HeaderProblem(file_);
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
  readOnly_ = sqlite3_db_readonly(db_, "main") == 1;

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
  if (!ReadChecked<Entries, Entry>(db_, prepare, loaded, problem, damaged)) {
    if (!damaged && readOnly_ && problem == "the file has no saved values")
      problem = "the file is read-only and has no saved values";
    return damaged ? OpenResult::Damaged : OpenResult::Unavailable;
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (readOnly_)
    Log::Warning(fmt::format("saved values: '{}' is read-only; changes are kept in memory only",
                             file_.string()));
  return OpenResult::Open;
}

std::optional<KeyValueStore::Entries> KeyValueStore::ReadCopy(std::string& problem) const {
  problem = HeaderProblem(copyFile());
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
  if (!ReadChecked<Entries, Entry>(copy.db, {}, loaded, problem, damaged)) return std::nullopt;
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
    copyDb_.reset(db);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, 0);
      rc = Exec(db, "PRAGMA journal_mode=WAL");
    }
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) {
      const std::string why = Describe(db, rc);
      copyDb_.reset();
      return failed(why);
    }
  }
  sqlite3_backup* backup = sqlite3_backup_init(copyDb_.get(), "main", db_, "main");
  if (!backup) {
    const std::string why = Describe(copyDb_.get(), sqlite3_errcode(copyDb_.get()));
    copyDb_.reset();
    return failed(why);
  }
  const int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    copyDb_.reset();
    return failed(Describe(nullptr, rc));
  }
  copyWarned_ = false;
}

bool KeyValueStore::MoveAside(const std::string& reason, std::string& aside) {
  Close();
  const std::string base = file_.string() + ".corrupt-" + UtcStamp();
  aside = base;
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
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file_.string() + suffix;
    if (Exists(companion)) fs::rename(companion, aside + suffix, ec);
  }
  return true;
}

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
  if (key == kChecksumKey)
    throw std::invalid_argument(
        fmt::format("saved values: the key '{}' is the store's own", kChecksumKey));
  entries_.insert_or_assign(std::string(key), std::move(value));
  pending_.emplace(key);
  Changed();
}

void KeyValueStore::Changed() {
  if (batchDepth_ == 0) Flush();
}

KeyValueStore::Batch::~Batch() {
  if (--store_.batchDepth_ == 0 && (!store_.pending_.empty() || store_.pendingDeleteAll_))
    store_.Flush();
}

void KeyValueStore::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  if (it == entries_.end() && !pending_.contains(key)) return;
  if (it != entries_.end()) entries_.erase(it);
  pending_.emplace(key);
  Changed();
}

void KeyValueStore::DeleteAll() {
  entries_.clear();
  pending_.clear();
  pendingDeleteAll_ = true;
  Changed();
}

void KeyValueStore::Flush() {
  if (detached_) return;          // said so when it detached; listed again at exit
  if (!db_) Reconnect();          // the file may be reachable again
  if (!db_ || detached_) return;  // Reconnect reported it
  if (pending_.empty() && !pendingDeleteAll_) return;
  std::string problem;
  int code = SQLITE_OK;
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
  auto fail = [&](int rc) {
    code = rc;
    problem = Describe(db_, rc);
    Exec(db_, "ROLLBACK");
    return false;
  };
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
    Statement& s = it == entries_.end() ? erase : upsert;
    sqlite3_reset(s.get());
    sqlite3_clear_bindings(s.get());
    sqlite3_bind_text(s.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (it != entries_.end()) {
      if (const int* i = std::get_if<int>(&it->second)) {
        sqlite3_bind_int(s.get(), 2, kIntKind);
        sqlite3_bind_int(s.get(), 3, *i);
      } else if (const float* f = std::get_if<float>(&it->second)) {
        sqlite3_bind_int(s.get(), 2, kFloatKind);
        sqlite3_bind_double(s.get(), 3, *f);
      } else {
        const std::string& t = std::get<std::string>(it->second);
        sqlite3_bind_int(s.get(), 2, kTextKind);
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
  sqlite3_bind_int(upsert.get(), 2, kChecksumKind);
  sqlite3_bind_int64(upsert.get(), 3, Checksum(entries_));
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
    dir = ResolveDataDir(dataDirFromCommandLine);
  } catch (const std::exception& e) {
    Log::Warning(std::string(e.what()) + "; saved values are kept in memory only");
  }
  return OpenShared(dir.empty() ? fs::path() : dir / kFileName);
}

KeyValueStore& KeyValueStore::OpenShared(fs::path file) {
  std::unique_ptr<KeyValueStore>& slot = SharedSlot();
  slot.reset();
  slot = std::make_unique<KeyValueStore>(std::move(file));
  return *slot;
}

void KeyValueStore::CloseShared() { SharedSlot().reset(); }

}  // namespace Quorvel::Platform

#include "platform/store/key_value_store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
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
constexpr int kBusyTimeoutMs = 500;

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

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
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

std::unique_ptr<KeyValueStore>& SharedSlot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) { Open(); }

KeyValueStore::~KeyValueStore() { Close(); }

void KeyValueStore::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void KeyValueStore::Open() {
  std::string problem;
  OpenResult result = TryOpen(problem);
  if (result == OpenResult::Damaged) {
    if (!MoveAside(problem)) {
      Close();
      return;
    }
    result = TryOpen(problem);
    if (result == OpenResult::Damaged) problem = "a fresh file failed too: " + problem;
  }
  if (result != OpenResult::Open) {
    Close();
    Log::Warning(fmt::format(
        "saved values: cannot open '{}': {}; values are kept in memory and written once the file "
        "can be reached",
        file_.string(), problem));
  }
}

KeyValueStore::OpenResult KeyValueStore::TryOpen(std::string& problem) {
  Close();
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
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    problem = Describe(db_, rc);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
  }
  // Until the file has passed its checks, closing must neither checkpoint into it nor delete
  // its -wal file: a damaged store is kept exactly as it was found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  readOnly_ = sqlite3_db_readonly(db_, "main") == 1;

  // Opening succeeds even on garbage: the first read of the file tells.
  {
    Statement check(db_, "PRAGMA quick_check");
    rc = check.prepareCode();
    if (rc == SQLITE_OK) rc = check.Step();
    if (rc == SQLITE_ROW) {
      const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
      if (!first || std::string_view(first) != "ok") {
        problem = std::string("quick check failed: ") + (first ? first : "no result");
        return OpenResult::Damaged;
      }
    } else if (rc != SQLITE_DONE) {
      problem = Describe(db_, rc);
      return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    }
  }

  // A database with tables but none of ours belongs to something else: it is left unchanged
  // (the journal mode and our table would both write into it) and moved aside.
  {
    Statement schema(db_,
                     "SELECT count(*), count(CASE WHEN type = 'table' AND name = 'entries' "
                     "THEN 1 END) FROM sqlite_master");
    rc = schema.prepareCode();
    if (rc == SQLITE_OK) rc = schema.Step();
    if (rc != SQLITE_ROW) {
      problem = Describe(db_, rc);
      return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    }
    if (sqlite3_column_int(schema.get(), 0) > 0 && sqlite3_column_int(schema.get(), 1) == 0) {
      problem = "not a saved-values file (it holds other tables and not ours)";
      return OpenResult::Damaged;
    }
  }

  if (!readOnly_) {
    rc = Exec(db_, "PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK)
      rc = Exec(db_,
                "CREATE TABLE IF NOT EXISTS entries ("
                "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)");
    if (rc != SQLITE_OK) {
      problem = Describe(db_, rc);
      return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    }
  }

  // A file whose "entries" table is not ours (or a read-only file without one) is foreign.
  {
    Statement columns(db_, "SELECT group_concat(name, ',') FROM pragma_table_info('entries')");
    rc = columns.prepareCode();
    if (rc == SQLITE_OK) rc = columns.Step();
    if (rc != SQLITE_ROW) {
      problem = Describe(db_, rc);
      return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    }
    const auto* names = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
    if (!names && readOnly_) {
      problem = "the file is read-only and has no saved values";
      return OpenResult::Unavailable;
    }
    if (!names || std::string_view(names) != "key,kind,value") {
      problem = "not a saved-values file (its entries table has other columns)";
      return OpenResult::Damaged;
    }
  }

  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (!LoadEntries(problem))
    return IsDamage(sqlite3_errcode(db_)) ? OpenResult::Damaged : OpenResult::Unavailable;
  if (readOnly_)
    Log::Warning(fmt::format("saved values: '{}' is read-only; changes are kept in memory only",
                             file_.string()));
  // Changes made while the file was out of reach go in now.
  if (!pending_.empty() || pendingDeleteAll_) Flush();
  return OpenResult::Open;
}

bool KeyValueStore::LoadEntries(std::string& problem) {
  Statement select(db_, "SELECT key, kind, value FROM entries");
  int rc = select.prepareCode();
  if (rc != SQLITE_OK) {
    problem = Describe(db_, rc);
    return false;
  }
  std::map<std::string, Entry, std::less<>> loaded;
  int skipped = 0;
  while ((rc = select.Step()) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    const int kind = sqlite3_column_int(s, 1);
    const int type = sqlite3_column_type(s, 2);
    if (kind == kIntKind && type == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(s, 2);
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        loaded.emplace(std::move(key), static_cast<int>(v));
        continue;
      }
    } else if (kind == kFloatKind && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      loaded.emplace(std::move(key), static_cast<float>(sqlite3_column_double(s, 2)));
      continue;
    } else if (kind == kTextKind && type == SQLITE_TEXT) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      loaded.emplace(std::move(key),
                     std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 2))));
      continue;
    }
    ++skipped;
  }
  if (rc != SQLITE_DONE) {
    problem = Describe(db_, rc);
    return false;
  }
  if (skipped > 0)
    Log::Warning(fmt::format("saved values: ignored {} unreadable entries in '{}'", skipped,
                             file_.string()));
  // Values changed in memory while the file was out of reach are newer than the file's.
  if (pendingDeleteAll_) loaded.clear();
  for (auto& [key, value] : loaded)
    if (!pending_.contains(key)) entries_.insert_or_assign(key, std::move(value));
  return true;
}

bool KeyValueStore::MoveAside(const std::string& reason) {
  Close();
  const std::string base = file_.string() + ".corrupt-" + UtcStamp();
  std::string aside = base;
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
  Log::Warning(fmt::format(
      "saved values: '{}' is damaged ({}); moved it aside to '{}' and starting with defaults",
      file_.string(), reason, aside));
  // Memory may hold values loaded from the damaged file before it showed the fault; keep
  // them and write them into the fresh file.
  for (const auto& [key, value] : entries_) pending_.insert(key);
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
  if (!db_) Open();  // the file may be reachable again
  if (!db_) return;  // Open reported it
  std::string problem;
  int code = SQLITE_OK;
  if (WritePending(problem, code)) return;
  if (IsDamage(code)) {
    // The file went bad under us: set it aside and write everything into a fresh one.
    if (MoveAside(problem) && TryOpen(problem) == OpenResult::Open) return;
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
  Statement erase(db_, "DELETE FROM entries WHERE key = ?1");
  if (upsert.prepareCode() != SQLITE_OK) return fail(upsert.prepareCode());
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

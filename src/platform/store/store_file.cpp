#include "platform/store/store_file.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <fstream>
#include <limits>
#include <optional>

#include "platform/log/log.h"

namespace Quorvel::Platform::StoreFile {

Statement::Statement(sqlite3* db, std::string_view sql) {
  rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
}
Statement::~Statement() { sqlite3_finalize(stmt_); }
int Statement::Step() { return sqlite3_step(stmt_); }

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// An unsupported schema format, a schema SQLite cannot parse; a busy, full or unreachable file
// is not damage.
bool IsDamageWhileReading(int code) {
  const int primary = code & 0xff;
  return IsDamage(code) || primary == SQLITE_ERROR || primary == SQLITE_FORMAT ||
         primary == SQLITE_SCHEMA || primary == SQLITE_MISMATCH || primary == SQLITE_RANGE;
}

std::string Describe(sqlite3* db, int code) {
  return fmt::format("{} ({})", db ? sqlite3_errmsg(db) : sqlite3_errstr(code), code);
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// SQLite reads a file whose write version is unknown as read-only for ever, and one whose
// read version is unknown not at all; neither is a file we wrote.
// A non-empty file shorter than a page would be read as a new, empty database.
std::string HeaderProblem(const std::filesystem::path& file) {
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
std::int64_t Checksum(const Entries& entries) {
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
        loaded.emplace(std::move(key), static_cast<int>(v));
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
      if (type == SQLITE_INTEGER && key == kChecksumKey) stored = sqlite3_column_int64(s, 2);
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

}  // namespace Quorvel::Platform::StoreFile

#pragma once
// StoreFile: the checks and the reading of one saved-values file, the store's own or its last
// good copy: SQLite's integrity check, our schema, header versions SQLite will not write, and
// the checksum row kept with the entries.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace Quorvel::Platform::StoreFile {

using Entry = std::variant<int, float, std::string>;  // kinds 1, 3, 2 in the file
using Entries = std::map<std::string, Entry, std::less<>>;

inline constexpr int kIntKind = 1;
inline constexpr int kTextKind = 2;
inline constexpr int kFloatKind = 3;
inline constexpr int kChecksumKind = 9;
// The key of the checksum row: a checksum of every other entry, written with each change.
inline constexpr std::string_view kChecksumKey = "#checksum";

// A prepared statement, finalized with the object.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }
  int Step();

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// Codes that mean the file itself is bad.
bool IsDamage(int code);
// The same while a file is read for its checks, where a plain error is the file's doing too.
bool IsDamageWhileReading(int code);
std::string Describe(sqlite3* db, int code);
// Runs SQL without results; returns the SQLite code.
int Exec(sqlite3* db, const char* sql);

// What is wrong with the file's first bytes, or empty.
std::string HeaderProblem(const std::filesystem::path& file);
std::int64_t Checksum(const Entries& entries);
// Checks an open connection's file as ours (integrity, schema, checksum) and reads its entries
// into `loaded`. `prepare`, when given, sets up the journal mode and our table before the
// schema is read. On false, `problem` says why and `damaged` whether the file is at fault.
bool ReadChecked(sqlite3* db, const std::function<int()>& prepare, Entries& loaded,
                 std::string& problem, bool& damaged);

}  // namespace Quorvel::Platform::StoreFile

/*
 * Works out the per-user folders for data, state and settings, each from environment variables
 * first and otherwise from a fixed path under the home folder. Nothing is cached, so each call
 * reads the environment anew. Relative XDG values are skipped, while a relative data folder named
 * outright is resolved against the current directory. Only PrepareStateLogFile creates or renames
 * anything on disk.
 */
#include "platform/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace Quorvel::Platform {
namespace fs = std::filesystem;
namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

fs::path HomeDir() {
  if (const char* home = NonEmptyEnv("HOME"); home && fs::path(home).is_absolute()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry can still give 0 with found left null, so both are tested. pw_dir
  // points into buffer and is copied into the returned path before buffer goes away.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && fs::path(found->pw_dir).is_absolute())
    return found->pw_dir;
  throw std::runtime_error(
      "data folder: no home folder (HOME is unset and the user database has none); "
      "give one with --data-dir or QUORVEL_DATA_DIR");
}

}  // namespace

fs::path ResolveDataDir(const std::string& fromCommandLine) {
  if (!fromCommandLine.empty()) return fs::absolute(fromCommandLine);
  if (const char* dir = NonEmptyEnv("QUORVEL_DATA_DIR")) return fs::absolute(dir);
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "quorvel";
  return HomeDir() / ".local" / "share" / "quorvel";
}

fs::path ResolveStateDir() {
  if (const char* xdg = NonEmptyEnv("XDG_STATE_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "quorvel";
  return HomeDir() / ".local" / "state" / "quorvel";
}

fs::path ResolveConfigDir() {
  if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "quorvel";
  return HomeDir() / ".config" / "quorvel";
}

fs::path PrepareStateLogFile() {
  const fs::path dir = ResolveStateDir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error("log folder '" + dir.string() + "': " + ec.message());
  const fs::path file = dir / "quorvel.log";
  // The rename replaces an older quorvel.log.1, so one earlier log is kept.
  if (fs::exists(file, ec)) fs::rename(file, dir / "quorvel.log.1", ec);  // best effort
  return file;
}

}  // namespace Quorvel::Platform

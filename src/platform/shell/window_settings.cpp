/*
 * Turns a WindowPlacement into readable text and back, and moves that text to and from disk.
 * Reading passes a size check and then ParseWindowSettings, whose `problem` string ends up in one
 * warning; the result is a full placement or nothing. Writing sends the output of
 * FormatWindowSettings through a temporary file that then takes the real name. Read faults are
 * logged, write faults thrown. The formatter, the parser and kKeys have to change together.
 */
#include "platform/shell/window_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/store/data_dir.h"

namespace Quorvel::Platform {
namespace fs = std::filesystem;
namespace {

constexpr const char* kKeys[] = {"x", "y", "width", "height", "display", "fullscreen"};
// Larger than any screen; a value beyond it is damage, not a place.
constexpr int kMaxCoordinate = 1 << 20;
// A settings file is a few lines; anything much larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 4096;

// The carriage return is stripped too, so files with Windows line ends parse. For "  width =
// 800\r", first is 2 and last is 12, giving the 11 characters "width = 800".
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The whole text has to be the number: "12px" stops with ptr short of end, and a number too big
// for int sets err, so both give nothing. A leading '+' is refused as well.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, err] = std::from_chars(text.data(), end, value);
  if (text.empty() || err != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::string FormatWindowSettings(const WindowPlacement& p) {
  std::ostringstream out;
  out << "# Quorvel's window, as it was left; deleting this file resets it.\n"
      << "x = " << p.rect.x << "\ny = " << p.rect.y << "\nwidth = " << p.rect.width
      << "\nheight = " << p.rect.height << "\ndisplay = " << p.display
      << "\nfullscreen = " << (p.fullscreen ? 1 : 0) << "\n";
  return out.str();
}

std::optional<WindowPlacement> ParseWindowSettings(std::string_view text, std::string& problem) {
  std::map<std::string, int, std::less<>> values;
  int lineNumber = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    // Stepping past the newline also ends the loop: without a final newline, end is text.size()
    // and start lands one beyond it.
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    const std::string where = "line " + std::to_string(lineNumber);
    if (eq == std::string_view::npos) {
      problem = where + " is not 'key = value'";
      return std::nullopt;
    }
    const std::string_view key = Trim(line.substr(0, eq));
    const std::optional<int> value = ParseInt(Trim(line.substr(eq + 1)));
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
      problem = where + ": unknown key '" + std::string(key) + "'";
      return std::nullopt;
    }
    if (!value || *value < -kMaxCoordinate || *value > kMaxCoordinate) {
      problem = where + ": '" + std::string(key) + "' is not a whole number in range";
      return std::nullopt;
    }
    if (!values.emplace(std::string(key), *value).second) {
      problem = where + ": '" + std::string(key) + "' is given twice";
      return std::nullopt;
    }
  }
  for (const char* key : kKeys)
    if (!values.contains(key)) {
      problem = std::string("'") + key + "' is missing";
      return std::nullopt;
    }
  // The loop above made sure that all six keys exist, so operator[] cannot slip in a zero here.
  WindowPlacement p{{values["x"], values["y"], values["width"], values["height"]},
                    values["display"],
                    values["fullscreen"] != 0};
  // x and y may be negative, as on a screen left of the main one. A fullscreen value of 2 is
  // refused rather than read as true.
  if (p.rect.width < 1 || p.rect.height < 1 || p.display < 0 ||
      (values["fullscreen"] != 0 && values["fullscreen"] != 1)) {
    problem = "the size, display or fullscreen value is out of range";
    return std::nullopt;
  }
  return p;
}

std::optional<WindowPlacement> ReadWindowSettings(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  std::string problem;
  std::optional<WindowPlacement> placement;
  const std::uintmax_t bytes = fs::file_size(file, ec);
  if (ec) {
    problem = ec.message();
  } else if (bytes > kMaxFileBytes) {
    problem = std::to_string(bytes) + " bytes is too large for it";
  } else {
    // A failed open leaves `in` failed without end-of-file, which the test below catches. An empty
    // file passes that test and is then refused by the parser, because 'x' is missing.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
      problem = "it cannot be read";
    else
      placement = ParseWindowSettings(text.str(), problem);
  }
  if (!placement)
    Log::Warning("window settings '" + file.string() + "': " + problem +
                 "; opening a window that fits the screen instead");
  return placement;
}

void WriteWindowSettings(const fs::path& file, const WindowPlacement& placement) {
  const auto fail = [&](const std::string& why) {
    throw std::runtime_error("window settings '" + file.string() + "': " + why);
  };
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) fail("cannot make its folder: " + ec.message());
  // The temporary file sits in the target's own folder because a rename can replace a file in one
  // step only within one file system. The process id keeps two running programs from sharing it.
  const fs::path temp = file.string() + ".tmp-" + std::to_string(getpid());
  const std::string text = FormatWindowSettings(placement);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail(std::string("cannot write '") + temp.string() + "': " + std::strerror(errno));
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int writeError = errno;
  // The contents are forced to the device before the rename; otherwise a power cut could leave the
  // real name on an empty or partial file.
  written = ::fsync(fd) == 0 && written;
  ::close(fd);
  if (!written || std::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string why = std::strerror(written ? errno : writeError);
    fs::remove(temp, ec);
    fail(why);
  }
}

fs::path WindowSettingsFile() { return ResolveConfigDir() / "window.conf"; }

}  // namespace Quorvel::Platform

/*
 * Sorts the relative paths of the regular files under a folder and feeds names and bytes into one
 * running 32-bit hash, appended in hex to the program version.
 */
#include "devtools/asset_version.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace Quorvel::Devtools {
namespace fs = std::filesystem;

namespace {

// FNV-1a, 32 bits: small and stable; this is an identity check, not a security measure.
void Mix(std::uint32_t& hash, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 16777619u;
  }
}

}  // namespace

std::string AssetVersion(const fs::path& assetsDir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator
           it(assetsDir, fs::directory_options::follow_directory_symlink, ec),
       end;
       !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), assetsDir, ec));
  // Directory iteration order is unspecified, so without the sort equal folders could give
  // different hashes.
  std::sort(files.begin(), files.end());
  std::uint32_t hash = 2166136261u;
  std::vector<char> buffer(1 << 16);
  for (const fs::path& file : files) {
    const std::string name = file.generic_string();
    // The extra byte is the string's terminating zero; it keeps name "a" with content "bc" apart
    // from "ab" with "c".
    Mix(hash, name.data(), name.size() + 1);
    std::ifstream in(assetsDir / file, std::ios::binary);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read may fill only part of the buffer; gcount() leaves out stale bytes.
      Mix(hash, buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
  }
  return fmt::format("{}-{:08x}", QUORVEL_VERSION, hash);
}

}  // namespace Quorvel::Devtools

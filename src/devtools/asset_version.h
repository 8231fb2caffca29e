#pragma once
// The asset version written into input recordings: the program's version and a digest of
// every file of the asset folder (names and contents), e.g. "0.1.0-3fa2c91b". A replay on
// other assets may play out differently, so a mismatch is worth a warning.

#include <filesystem>
#include <string>

namespace Quorvel::Devtools {

std::string AssetVersion(const std::filesystem::path& assetsDir);

}  // namespace Quorvel::Devtools

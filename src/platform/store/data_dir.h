#pragma once
// Where the program keeps its data (the saved values).

#include <filesystem>
#include <string>

namespace Quorvel::Platform {

// The data folder: `fromCommandLine` (--data-dir) when given, then QUORVEL_DATA_DIR, then
// $XDG_DATA_HOME/quorvel, then ~/.local/share/quorvel. An empty or relative XDG_DATA_HOME is
// ignored, as the XDG rules say; the home folder comes from HOME, else the user database.
// Throws std::runtime_error when no home folder can be found. The folder is not created.
std::filesystem::path ResolveDataDir(const std::string& fromCommandLine = {});

}  // namespace Quorvel::Platform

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

// The folder of the windowed game's log: $XDG_STATE_HOME/quorvel, else
// ~/.local/state/quorvel (the same rules for XDG_STATE_HOME and the home folder as above).
// Throws std::runtime_error when no home folder can be found. The folder is not created.
std::filesystem::path ResolveStateDir();

// The user's settings folder: $XDG_CONFIG_HOME/quorvel, else ~/.config/quorvel (the same
// rules for XDG_CONFIG_HOME and the home folder as above). The folder is not created.
std::filesystem::path ResolveConfigDir();

// Readies the windowed game's log file in ResolveStateDir() and returns its path: makes the
// folder, and keeps the last launch's log as "quorvel.log.1". Throws std::runtime_error naming
// the folder when it cannot be made.
std::filesystem::path PrepareStateLogFile();

}  // namespace Quorvel::Platform

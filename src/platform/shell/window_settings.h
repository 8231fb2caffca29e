#pragma once
// The window's place between launches, kept in a small text file in the user's config folder
// ($XDG_CONFIG_HOME/quorvel/window.conf): one "key = value" line each for x, y, width, height,
// display and fullscreen. The file is replaced whole (a temporary file renamed over it), so a
// crash leaves the old one or the new one; a damaged or partial file is not used.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/window_placement.h"

namespace Quorvel::Platform {

std::string FormatWindowSettings(const WindowPlacement& placement);
// The placement, or nothing with `problem` saying what is wrong with the text.
std::optional<WindowPlacement> ParseWindowSettings(std::string_view text, std::string& problem);

// Reads `file`. A missing file is nothing, quietly; an unreadable or damaged one is nothing
// and a warning naming the file and the fault.
std::optional<WindowPlacement> ReadWindowSettings(const std::filesystem::path& file);
// Writes `file` atomically, making its folder. Throws std::runtime_error naming the file and
// the reason.
void WriteWindowSettings(const std::filesystem::path& file, const WindowPlacement& placement);

// The file in the user's config folder (see ResolveConfigDir).
std::filesystem::path WindowSettingsFile();

}  // namespace Quorvel::Platform

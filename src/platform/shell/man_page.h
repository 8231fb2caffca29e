#pragma once
// A manual page (roff, man(7) macros) written from the command line's own option table, so
// the page and --help list the same options with the same words.

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace Quorvel::Platform {

struct ManSection {
  std::string title;  // e.g. "FILES"
  std::string text;   // plain text; a blank line starts a new paragraph
};

struct ManPageText {
  std::string name;               // the program, e.g. "quorvel"
  int section = 6;                // 6: games
  std::string summary;            // the NAME line's words after the dash
  std::string version;            // shown in the page footer
  std::vector<ManSection> extra;  // after OPTIONS (the app's footer comes first, as CONTROLS)
};

// The page: NAME, SYNOPSIS, DESCRIPTION (the app's description), OPTIONS (every option --help
// shows, in its order, with its value type and text), CONTROLS (the app's footer), then `extra`.
std::string ManPage(const CLI::App& app, const ManPageText& text);

}  // namespace Quorvel::Platform

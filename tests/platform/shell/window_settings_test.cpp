/*
 * Checks how a window's placement is kept as text: formatting and parsing in memory first, then
 * the same text written to and read from a real file. Parsing gives an empty result and a message
 * for text it refuses, and reading a file turns such a refusal into one logged warning. Writing
 * reports failure by throwing instead, and must leave the previous file readable. The file tests
 * work in temporary folders of their own.
 */
#include "platform/shell/window_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/log/log.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {
namespace fs = std::filesystem;

// The negative x and the set fullscreen flag make the round trip cover a sign and a non-zero flag.
const WindowPlacement kPlace{{-1200, 45, 372, 662}, 1, true};

TEST(WindowSettings, TheFormattedTextReadsBackAndDamagedTextIsRefused) {
  std::string problem;
  EXPECT_EQ(ParseWindowSettings(FormatWindowSettings(kPlace), problem), kPlace) << problem;
  const struct {
    const char* text;
    const char* problem;
  } damaged[] = {
      {"", "'x' is missing"},
      {"x = 1\ny = 2\nwidth = 3\nheight = 4\ndisplay = 0\n", "'fullscreen' is missing"},
      {"x = 1\ny = 2\nwidth = 3\nheight = 4\ndisplay = 0\nfullscreen = 0\nx = 5\n",
       "line 7: 'x' is given twice"},
      {"x = 1\ny = 2\nwidth = 3\nheight\n", "line 4 is not 'key = value'"},
      {"x = 1\ny = 2\nwidth = 3a\n", "line 3: 'width' is not a whole number"},
      {"x = 99999999999\n", "line 1: 'x' is not a whole number"},
      {"colour = 1\n", "line 1: unknown key 'colour'"},
      {"x = 1\ny = 2\nwidth = 0\nheight = 4\ndisplay = 0\nfullscreen = 0\n", "out of range"},
      {"x = 1\ny = 2\nwidth = 3\nheight = 4\ndisplay = 0\nfullscreen = 2\n", "out of range"},
      {"x = 1\ny = 2\nwidth = 3\nheight = 4\ndisplay = -1\nfullscreen = 0\n", "out of range"},
      {"x = 1\ny = 2\nwidth = 3\nhei", "line 4 is not"},  // cut off
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.text);
    // Without this, a message left from the row before could satisfy the search below.
    problem.clear();
    EXPECT_FALSE(ParseWindowSettings(c.text, problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  // Comments, blank lines, spaces and Windows line ends are fine.
  EXPECT_TRUE(ParseWindowSettings(
      "# kept\r\n\r\nx=1\r\n y = 2 \r\nwidth=3\nheight=4\ndisplay=0\nfullscreen=0", problem))
      << problem;
}

TEST(WindowSettings, AWrittenFileReadsBackAndReplacesTheOldOneWhole) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "config" / "quorvel" / "window.conf";
  WriteWindowSettings(file, kPlace);  // makes the folders
  EXPECT_EQ(ReadWindowSettings(file), kPlace);
  // Every field differs from kPlace, so any value surviving from the old file would show.
  const WindowPlacement moved{{10, 20, 300, 500}, 0, false};
  WriteWindowSettings(file, moved);
  EXPECT_EQ(ReadWindowSettings(file), moved);
  // Nothing but the file is left in its folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(WindowSettings, AMissingFileIsQuietAndADamagedOneIsAWarning) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "window.conf";
  Log::Capture log;
  EXPECT_FALSE(ReadWindowSettings(file));
  EXPECT_TRUE(log.lines().empty());
  // One text breaks off before a value; the other is a single long line with no '=' at all.
  for (const std::string& text : {std::string("x = 1\ny = "), std::string(10000, 'x')}) {
    std::ofstream(file, std::ios::trunc) << text;
    log.Clear();
    EXPECT_FALSE(ReadWindowSettings(file));
    EXPECT_EQ(log.Count(Log::Level::Warning, "window settings '" + file.string() + "'"), 1u);
    // The warning has to be the only line logged, at any level.
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

TEST(WindowSettings, AFileThatCannotBeWrittenNamesItselfAndLeavesTheOldOne) {
  Testing::TempDir dir;
  const fs::path file = dir.path() / "window.conf";
  WriteWindowSettings(file, kPlace);
  // A folder where the temporary file goes (it is named after the file and the process).
  fs::create_directory(file.string() + ".tmp-" + std::to_string(getpid()));
  // With its temporary name taken, the write has to fail before it touches the existing file.
  try {
    WriteWindowSettings(file, {{0, 0, 100, 100}, 0, false});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadWindowSettings(file), kPlace);
  // A file in the way of its folder.
  try {
    // Here window.conf is a regular file used as a folder, so the folder cannot be created.
    WriteWindowSettings(file / "window.conf", kPlace);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot make its folder"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace Quorvel::Platform

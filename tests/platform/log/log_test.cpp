#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_engine.h"

namespace Quorvel::Platform::Log {
namespace {

TEST(ColorTags, StrippedForFilesAndTurnedIntoAnsiForTerminals) {
  struct Case {
    std::string input, plain, ansi;
  };
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"<color=#FF0000>Main</color> up", "Main up", "\x1b[38;2;255;0;0mMain\x1b[0m up"},
      {"<color=yellow>a</color>", "a", "\x1b[38;2;255;255;0ma\x1b[0m"},
      // Nested: closing the inner colour goes back to the outer one.
      {"<color=red>a<color=#00FF00FF>b</color>c</color>", "abc",
       "\x1b[38;2;255;0;0ma\x1b[38;2;0;255;0mb\x1b[0m\x1b[38;2;255;0;0mc\x1b[0m"},
      // An unknown colour still loses its tags; a broken tag stays text.
      {"<color=nope>x</color>", "x", "x\x1b[0m"},
      {"<color=red no end", "<color=red no end", "<color=red no end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripColorTags(c.input), c.plain) << c.input;
    EXPECT_EQ(ColorTagsToAnsi(c.input), c.ansi) << c.input;
  }
}

TEST(LogCapture, SeesLevelsAndPlainText) {
  Capture capture;
  Info("<color=red>hello</color>");
  Warning("careful");
  Error("broken");
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.lines()[0].text, "<color=red>hello</color>");
  EXPECT_TRUE(capture.Contains(Level::Info, "hello"));
  EXPECT_TRUE(capture.Contains(Level::Warning, "careful"));
  EXPECT_FALSE(capture.Contains(Level::Info, "broken"));
  EXPECT_EQ(capture.Count(Level::Error, "broken"), 1u);
}

// The windowed game opens its log file once it knows it has a window: what was said before
// (the store, the window's pacing) must be in the file too, and so must the printed lines.
TEST(LogFile, StartsWithTheLinesWrittenBeforeItAndTakesPrintedLines) {
  Info("before the file: <color=red>coloured</color>");
  Warning("before the file: a warning");
  Quorvel::Testing::TempDir dir;
  const std::filesystem::path first = dir.path() / "first.log", second = dir.path() / "second.log";
  testing::internal::CaptureStdout();
  Configure({.filePath = first.string(), .console = false});
  Print("autoplay: a printed line");
  Info("after: an information line");
  Configure({.filePath = second.string(), .console = false});
  Info("in the second file");
  Configure({});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "autoplay: a printed line\n");

  const auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> lines = read(first);
  const std::string expected[] = {
      "[info] before the file: coloured", "[warning] before the file: a warning",
      "[info] autoplay: a printed line", "[info] after: an information line"};
  // Lines other tests wrote first may come before these.
  ASSERT_GE(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_TRUE(lines[lines.size() - std::size(expected) + i].ends_with(expected[i]))
        << lines[lines.size() - std::size(expected) + i];
  // The early lines go to the first file only.
  const std::vector<std::string> later = read(second);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_TRUE(later[0].ends_with("[info] in the second file")) << later[0];
}

}  // namespace
}  // namespace Quorvel::Platform::Log

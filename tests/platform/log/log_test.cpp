#include "platform/log/log.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace Quorvel::Platform::Log

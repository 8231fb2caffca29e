// Every option --help shows is documented: in the README, and in the manual page the build
// writes with the hidden --man-page (from the same option table, so it cannot drift).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program/program_run.h"

namespace Quorvel::Testing {
namespace {

// The long names of the options --help lists (its option column, not the descriptions).
std::vector<std::string> HelpFlags() {
  const ProgramRun help = RunProgram({QUORVEL_PROGRAM, "--help"});
  // Does not stop the caller. If the run fails, the callers notice through their minimum count of
  // flags.
  EXPECT_EQ(help.code, 0) << help.output;
  std::vector<std::string> flags;
  std::istringstream lines(help.output);
  // Anchored to the start of the line, so an option mentioned within a description is not taken. A
  // line starting with "  -s,--seed" yields "--seed": the short form is optional and must be
  // joined to the long one by a comma without a space.
  const std::regex option(R"(^\s+(?:-\w,)?(--[a-z][a-z0-9-]*))");
  for (std::string line; std::getline(lines, line);)
    if (std::smatch m; std::regex_search(line, m, option)) flags.push_back(m[1]);
  return flags;
}

// Gives an empty string when the file cannot be opened; the caller checks for that.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProgramHelp, TheReadmeListsEveryFlagOfHelp) {
  const std::vector<std::string> flags = HelpFlags();
  // Without a minimum, a help text the pattern no longer matches would give an empty list, and the
  // loop below would pass without checking anything.
  ASSERT_GE(flags.size(), 10u) << "too few options read from --help";
  const std::string readme = ReadFile(std::string(QUORVEL_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());
  // Only the opening backtick is searched for, so a flag written together with its value, as in
  // `--seed N`, is found as well.
  for (const std::string& flag : flags)
    EXPECT_NE(readme.find("`" + flag), std::string::npos) << flag << " is not in the README";
}

TEST(ProgramHelp, TheManualPageListsEveryFlagOfHelpAndNothingHidden) {
  const std::vector<std::string> flags = HelpFlags();
  ASSERT_GE(flags.size(), 10u);
  const ProgramRun man = RunProgram({QUORVEL_PROGRAM, "--man-page"});
  ASSERT_EQ(man.code, 0) << man.output;
  // rfind with position 0 tests for a prefix. Section 6 of the manual is the one for games.
  EXPECT_EQ(man.output.rfind(".TH QUORVEL 6 ", 0), 0u) << man.output.substr(0, 80);
  // Collects the bold lines that contain an escaped double dash; other bold text is passed over.
  std::vector<std::string> listed;
  std::istringstream lines(man.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(".B ", 0) == 0 && line.find("\\-\\-") != std::string::npos)
      listed.push_back(line);
  // Writes a flag the way the page does, with each dash escaped: "--data-dir" becomes
  // "\-\-data\-dir".
  auto roff = [](std::string flag) {
    std::string out;
    for (char c : flag) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  // Equal counts keep the index in the loop below within both lists, and an additional option in
  // the page fails here. The loop then expects both lists in the same order.
  ASSERT_EQ(listed.size(), flags.size()) << man.output;
  for (std::size_t i = 0; i < flags.size(); ++i)
    EXPECT_NE(listed[i].find(roff(flags[i])), std::string::npos)
        << "option " << i << ": " << flags[i] << " vs " << listed[i];
  EXPECT_EQ(man.output.find("man\\-page"), std::string::npos) << "the hidden flag is listed";
  for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS"})
    EXPECT_NE(man.output.find(section), std::string::npos) << section;
}

}  // namespace
}  // namespace Quorvel::Testing

#pragma once
// Whole sessions of the real program, run as a separate process: headless, on the real assets,
// with a temporary data folder. The autoplay summaries are read off its standard output, the
// message trace from its --trace file.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/program_options.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {

// The options of a headless session in this process (RunGame) where the bot flies `levels`
// levels on the real assets and the data folder `data`.
inline ProgramOptions HeadlessFlight(const TempDir& data, std::uint64_t seed, int levels) {
  ProgramOptions options;
  options.headless = true;
  options.assetsDir = AssetsDir().string();
  options.dataDir = data.path().string();
  options.seed = seed;
  options.autoplay = "fly";
  options.levels = levels;
  return options;
}

struct Session {
  int exitCode = -1;
  std::string output;
};

// Runs `command` (a shell command line) with `arguments` appended, quoted for the shell (tests
// pass plain words), and keeps its output and exit code.
inline Session RunCommand(std::string command, const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " 2>&1";
  Session session;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return session;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) session.output += buffer;
  const int status = pclose(pipe);
  session.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return session;
}

// Runs the program headless with `arguments`.
inline Session RunProgram(const std::vector<std::string>& arguments) {
  return RunCommand(
      std::string("'") + QUORVEL_PROGRAM + "' --headless --assets '" + AssetsDir().string() + "'",
      arguments);
}

struct Summary {
  int level = 0;
  std::string way;
  int growth = 0;
  int multiplier = 0;
  int banked = 0;
  int total = 0;
  int reached = 0;
};

// The successful runs' summary lines of a session.
inline std::vector<Summary> Summaries(const std::string& output) {
  static const std::regex line(
      R"(autoplay: level (\d+) (Fly|Swim): growth (-?\d+) at the judge, board x(\d+), coins banked (-?\d+) \(total (-?\d+)\), level reached (\d+))");
  std::vector<Summary> runs;
  for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
    const std::smatch& m = *it;
    runs.push_back({std::stoi(m[1]), m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                    std::stoi(m[6]), std::stoi(m[7])});
  }
  return runs;
}

struct TraceEntry {
  std::uint64_t frame = 0;
  int code = 0;
  nlohmann::json payload;
};

inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

inline std::vector<TraceEntry> ReadTrace(const std::filesystem::path& file) {
  std::vector<TraceEntry> entries;
  for (const std::string& l : ReadLines(file)) {
    const nlohmann::json j = nlohmann::json::parse(l);
    entries.push_back(
        {j.at("frame").get<std::uint64_t>(), j.at("code").get<int>(), j.at("payload")});
  }
  return entries;
}

}  // namespace Quorvel::Testing

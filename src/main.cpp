// Quorvel: the program. Parses the command line and runs the game (see devtools/run_game.h).

#include <exception>

#include "devtools/run_game.h"
#include "platform/app/command_line.h"
#include "platform/app/quit_signals.h"
#include "platform/log/log.h"

int main(int argc, char** argv) {
  const Quorvel::Platform::ParsedCommandLine parsed =
      Quorvel::Platform::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  try {
    Quorvel::Platform::InstallQuitSignals();
  } catch (const std::exception& e) {
    Quorvel::Platform::Log::Error(e.what());
    return 1;
  }
  return Quorvel::RunGame(*parsed.options, argv[0]);
}

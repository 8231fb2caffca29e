// Quorvel: the program. Parses the command line and runs the game (see app/run_game.h).

#include <exception>

#include "app/program_options.h"
#include "app/run_game.h"
#include "platform/log/log.h"
#include "platform/shell/quit_signals.h"

int main(int argc, char** argv) {
  const Quorvel::ParsedCommandLine parsed = Quorvel::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  try {
    Quorvel::Platform::InstallQuitSignals();
  } catch (const std::exception& e) {
    Quorvel::Platform::Log::Error(e.what());
    return 1;
  }
  return Quorvel::RunGame(*parsed.options, argv[0]);
}

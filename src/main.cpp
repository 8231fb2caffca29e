// Quorvel: the program. Parses the command line and runs the game (see devtools/run_game.h).

#include "devtools/run_game.h"
#include "platform/app/command_line.h"

int main(int argc, char** argv) {
  const Quorvel::Platform::ParsedCommandLine parsed =
      Quorvel::Platform::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  return Quorvel::RunGame(*parsed.options, argv[0]);
}

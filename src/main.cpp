// Quorvel: the program. Parses the command line, starts the engine on the main scene and
// runs frames until the game quits or the frame budget is spent.

#include <fmt/format.h>

#include <exception>

#include "platform/app/command_line.h"
#include "platform/app/engine.h"
#include "platform/app/random.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"

namespace {

using namespace Quorvel::Platform;

int Run(const CommandLine& options, const char* argv0) {
  Log::Configure({.filePath = options.logFile});
  if (options.seed) Random::Seed(*options.seed);
  KeyValueStore::OpenSharedIn(options.dataDir);
  Engine engine({.assetsDir = FindAssetsDir(options.assetsDir, argv0),
                 .headless = true,
                 .screenWidth = options.width,
                 .screenHeight = options.height});
  engine.LoadScene("Scenes/Main");

  // No window back end yet: every run is headless, at the fixed step.
  if (!options.headless) Log::Info("no window back end in this build; running headless");
  const int frames = options.frames > 0 ? options.frames : 600;
  int stepped = 0;
  while (stepped < frames && !engine.quitRequested()) {
    engine.StepFixed();
    ++stepped;
  }
  Log::Info(fmt::format("stepped {} frames headless ({} objects in the scene)", stepped,
                        engine.scene().objectCount()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  try {
    return Run(*parsed.options, argv[0]);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return 1;
  }
}

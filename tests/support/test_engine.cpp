/*
 * Builds the headless engine each test runs on and the temporary folders tests write to.
 */
#include "support/test_engine.h"

#include <cstdlib>

#include "platform/shell/backend_sets.h"

namespace Quorvel::Testing {

std::filesystem::path AssetsDir() { return QUORVEL_TEST_ASSETS; }
std::filesystem::path FixturesDir() { return QUORVEL_TEST_FIXTURES; }

void EngineTest::SetUp() { RestartWith(AssetsDir()); }

void EngineTest::RestartWith(const std::filesystem::path& assets, bool developerTools) {
  // Destroys the old engine first; assigning alone would construct the new one while the old was
  // still alive.
  engine_.reset();
  engine_ = std::make_unique<Platform::Engine>(
      Platform::EngineOptions{.assetsDir = assets, .developerTools = developerTools},
      Platform::HeadlessBackends());
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace Quorvel::Testing

#pragma once
// A fresh engine per test, on the real asset folder or a fixture folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/assets/asset_store.h"
#include "platform/kernel/engine.h"

namespace Quorvel::Testing {

std::filesystem::path AssetsDir();
std::filesystem::path FixturesDir();

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { engine_.reset(); }

  // Starts the engine on another asset folder (with the developer tools: as with --dev).
  void RestartWith(const std::filesystem::path& assets, bool developerTools = false);

  Platform::Engine& engine() { return *engine_; }
  Platform::Scene& scene() { return engine_->scene(); }
  Platform::AssetStore& assets() { return engine_->assets(); }

 private:
  std::unique_ptr<Platform::Engine> engine_;
};

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace Quorvel::Testing

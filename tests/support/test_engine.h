#pragma once
// A fresh engine per test, on the real asset folder or a fixture folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/message/message_manager.h"
#include "platform/app/engine.h"
#include "platform/assets/asset_store.h"
#include "platform/store/key_value_store.h"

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

// An engine with an empty message bus and a store of its own in a temporary folder, for tests
// that play the game's real scenes.
class StoreBackedEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    Message::MessageManager::Instance().Clear();
    Platform::KeyValueStore::OpenShared(store.path() / Platform::KeyValueStore::kFileName);
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Message::MessageManager::Instance().Clear();
    Platform::KeyValueStore::CloseShared();
  }

  TempDir store;
};

}  // namespace Quorvel::Testing

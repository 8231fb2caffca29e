#pragma once
// The game's tests on a fresh engine with an empty message bus and a store of its own.

#include "core/message/message_manager.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {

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

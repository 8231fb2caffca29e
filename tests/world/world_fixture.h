#pragma once
// The world fixture: a small main scene (tests/fixtures/world) with five level templates,
// two pickups, a coin and gates, and the game's store in a temporary folder.

#include <string>
#include <vector>

#include "core/message/message_manager.h"
#include "flow/game_manager.h"
#include "platform/scene/game_object.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"
#include "world/scene_manager.h"

namespace Quorvel::Testing {

class WorldTest : public EngineTest {
 protected:
  void SetUp() override {
    Message::MessageManager::Instance().Clear();
    Platform::KeyValueStore::OpenShared(storeDir.path() / Platform::KeyValueStore::kFileName);
    RestartWith(FixturesDir() / "world");
  }
  void TearDown() override {
    EngineTest::TearDown();
    Message::MessageManager::Instance().Clear();
    Platform::KeyValueStore::CloseShared();
  }

  // Loads the main scene: the managers build the first level.
  void LoadMain() { engine().LoadScene("Scenes/Main"); }

  static Manager::SceneManager& Scenes() { return Manager::SceneManager::Instance(); }
  static Platform::Transform& Level() { return Scenes().scene->transform(); }
  static Platform::Transform& At(std::string_view path) {
    Platform::Transform* t = Level().Find(path);
    if (!t) throw std::runtime_error("no '" + std::string(path) + "' in the level");
    return *t;
  }
  // The names of the children of the anchor at `path`.
  static std::vector<std::string> ChildNames(std::string_view path) {
    std::vector<std::string> names;
    for (Platform::Transform* c : At(path).children()) names.push_back(c->gameObject().name());
    return names;
  }
  static void SetWay(Enum::Way way) { Manager::GameManager::Instance().way = way; }

  TempDir storeDir;
};

// Records the payloads sent under one code.
struct Recorder {
  explicit Recorder(int code) {
    Message::MessageManager::Instance().RegisterListener(
        code, Message::MsgDeletege::From([this](const Message::Msg& m) { msgs.push_back(m); }));
  }
  std::vector<Message::Msg> msgs;
};

}  // namespace Quorvel::Testing

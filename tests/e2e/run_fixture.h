/*
 * Drives the real main scene from a test, one fixed step at a time. Setup gives each test cleared
 * message and coroutine managers, a store in its own temporary folder and the play state at Wait.
 * LoadLevel must come before TapToStart, Follower or Runner, since it looks up the components they
 * rely on.
 */
#pragma once
// Whole runs on the real main scene and levels, headless, with the scripted input source.

#include <string>
#include <vector>

#include "core/coroutine/coroutine_manager.h"
#include "core/message/message_manager.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/path/path_follower.h"
#include "platform/scene/game_object.h"
#include "platform/store/key_value_store.h"
#include "runner/play_controller.h"
#include "runner/player_behaviour.h"
#include "support/test_engine.h"
#include "world/scene_manager.h"

namespace Quorvel::Testing {

class RunTest : public EngineTest {
 protected:
  void SetUp() override {
    // These singletons outlive a test, so leftovers of an earlier one would reach this one.
    Message::MessageManager::Instance().Clear();
    Coroutine::CoroutineManager::Instance().Clear();
    Platform::KeyValueStore::OpenShared(storeDir.path() / Platform::KeyValueStore::kFileName);
    Manager::PlayStateManager::Instance().Switch(Enum::PlayState::Wait);
    EngineTest::SetUp();
  }
  void TearDown() override {
    // The engine goes down while the shared store is still open; the store closes before
    // `storeDir` is destroyed with the fixture.
    EngineTest::TearDown();
    Message::MessageManager::Instance().Clear();
    Platform::KeyValueStore::CloseShared();
    Manager::PlayStateManager::Instance().Switch(Enum::PlayState::Wait);
  }

  void LoadLevel(int level) {
    // Written before the scene loads, so the scene starts with this level already stored.
    Platform::KeyValueStore::Shared().SetInt("QRVLevel", level);
    engine().LoadScene("Scenes/Main");
    Platform::GameObject* runner = scene().FindWithTag("Player");
    ASSERT_NE(runner, nullptr);
    player = runner->GetComponent<Behaviour::PlayerBehaviour>();
    controller = runner->GetComponent<Behaviour::PlayController>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(controller, nullptr);
  }
  // A tap on the start window starts the run.
  void TapToStart() {
    // Press and lift each get their own step, so neither hides the other.
    In().Press({540, 960});
    engine().StepFixed();
    In().Lift();
    engine().StepFixed();
    ASSERT_EQ(State(), Enum::PlayState::Walk);
  }
  static Enum::PlayState State() { return Manager::PlayStateManager::Instance().curState(); }
  Platform::ScriptedInput& In() { return *Platform::Input::Current().scripted(); }
  Platform::PathFollower& Follower() { return controller->splineController.Require(); }
  Platform::Transform& Runner() { return controller->transform(); }

  TempDir storeDir;
  // Both point at components the runner object owns, and stay null until LoadLevel finds them.
  Behaviour::PlayerBehaviour* player = nullptr;
  Behaviour::PlayController* controller = nullptr;
};

}  // namespace Quorvel::Testing

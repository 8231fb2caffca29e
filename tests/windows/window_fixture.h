#pragma once
// The window fixture: the game started headless on its real asset folder (the main scene,
// the window templates and pictures), the game's store in a temporary folder. Every
// process-wide manager starts empty. A test that must change assets works on a copy
// (UseAssetCopy).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/coroutine/coroutine_manager.h"
#include "core/message/message_manager.h"
#include "flow/play_state_manager.h"
#include "flow/vibrator_manager.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/rect_transform.h"
#include "platform/haptics/haptics.h"
#include "platform/haptics/recording_haptics.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/path/path_follower.h"
#include "platform/scene/scene.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"
#include "ui/ui_data_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel_manager.h"

namespace Quorvel::Testing {

// Forgets everything the process-wide managers hold, as a fresh process would.
inline void ResetGameSingletons() {
  Message::MessageManager::Instance().Clear();
  auto& scheduler = Coroutine::CoroutineManager::Instance();
  // Routines left by an earlier test end here; one that fails (its engine is gone) is dropped.
  for (int i = 0; i < 100000 && scheduler.RunningCount() > 0; ++i) {
    try {
      scheduler.UpdateCoroutine();
    } catch (const std::exception&) {
    }
  }
  Manager::UIManager::Instance().UIMap.clear();
  Manager::UIDataManager::Instance().ComDataMap.clear();
  while (Manager::UIPanelManager::Instance().Count() > 0)
    Manager::UIPanelManager::Instance().PopUI();
  Manager::PlayStateManager::Instance().Switch(Enum::PlayState::Wait);
  VibratorManager::ResetState();
}

class WindowTest : public EngineTest {
 protected:
  void SetUp() override {
    ResetGameSingletons();
    Platform::KeyValueStore::OpenShared(storeDir.path() / Platform::KeyValueStore::kFileName);
    assets_ = AssetsDir();
    RestartWith(assets_);
  }
  // Restarts on a copy of the asset folder and returns it.
  const std::filesystem::path& UseAssetCopy() {
    std::filesystem::copy(AssetsDir(), assetDir.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    assets_ = assetDir.path();
    RestartWith(assets_);
    return assets_;
  }
  void TearDown() override {
    ResetGameSingletons();  // pending routines end while their engine still runs
    EngineTest::TearDown();
    ResetGameSingletons();
    Platform::KeyValueStore::CloseShared();
  }

  // A new process on the same asset folder: empty managers, an empty store unless kept.
  void Relaunch(bool keepStore = false) {
    ResetGameSingletons();
    if (!keepStore) Platform::KeyValueStore::Shared().DeleteAll();
    RestartWith(assets_);
  }

  // The scene starts: the managers build the first level and the game manager the windows.
  void LoadMain() { engine().LoadScene("Scenes/Main"); }

  // The real runner walks once a run starts; window tests keep it where it stands, off its
  // path and with its run controller switched off, so neither the track's pickups, coins and
  // gates nor the runner's own canvas anchor send anything the test did not.
  void HoldRunner() {
    Platform::GameObject* runner = scene().FindWithTag("Player");
    for (Platform::Component* c : runner ? runner->GetComponents<Platform::Component>()
                                         : std::vector<Platform::Component*>{})
      if (c->TypeName() == "PlayController") c->SetEnabled(false);
    Platform::Transform* carrier = runner ? runner->transform().parent() : nullptr;
    if (auto* follower =
            carrier ? carrier->gameObject().GetComponent<Platform::PathFollower>() : nullptr)
      follower->SetPath(nullptr);
  }

  template <class W>
  static std::shared_ptr<W> Window(Enum::WinEnum id) {
    auto it = Manager::UIManager::Instance().UIMap.find(id);
    if (it == Manager::UIManager::Instance().UIMap.end()) return nullptr;
    return std::dynamic_pointer_cast<W>(it->second);
  }
  static bool Visible(Enum::WinEnum id) {
    return Manager::UIManager::Instance().UIMap.at(id)->gameObject()->activeSelf();
  }

  // Scheduler passes.
  static void Passes(int n) {
    for (int i = 0; i < n; ++i) Coroutine::CoroutineManager::Instance().UpdateCoroutine();
  }

  Platform::Canvas& canvas() { return *scene().Find("Canvas")->GetComponent<Platform::Canvas>(); }

  // A press and a release of the engine's pointer on the centre of `button`, one frame each.
  void Click(const Platform::Button& button) {
    const auto* rect = button.gameObject().GetComponent<Platform::RectTransform>();
    const auto corners = rect->GetWorldCorners();
    const glm::vec2 centre = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    Platform::ScriptedInput& pointer = *engine().Get<Platform::Input>().scripted();
    pointer.Press(centre);
    engine().StepFixed();
    pointer.Lift();
    engine().StepFixed();
  }

  // The same press and release handed straight to the canvas, inside no frame.
  void ClickNow(const Platform::Button& button) {
    const auto* rect = button.gameObject().GetComponent<Platform::RectTransform>();
    const auto corners = rect->GetWorldCorners();
    const glm::vec2 centre = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    canvas().HandlePointer(Platform::PointerPhase::Down, centre);
    canvas().HandlePointer(Platform::PointerPhase::Up, centre);
  }

  Platform::RecordingHaptics& haptics() {
    return dynamic_cast<Platform::RecordingHaptics&>(engine().Get<Platform::Haptics>().backend());
  }

  template <class E>
  static void Send(E code) {
    Message::MessageManager::Instance().SendMsg(code);
  }
  template <class E, class T>
  static void Send(E code, T&& payload) {
    Message::MessageManager::Instance().SendMsg(code, std::forward<T>(payload));
  }

  TempDir storeDir;
  TempDir assetDir;
  std::filesystem::path assets_;
};

// Every code sent on the bus under the watched codes, in order.
struct CodeRecorder {
  explicit CodeRecorder(std::initializer_list<int> codes) {
    for (int code : codes)
      Message::MessageManager::Instance().RegisterListener(
          code,
          Message::MsgDeletege::From([this](const Message::Msg& m) { sent.push_back(m.Type()); }));
  }
  std::vector<int> sent;
};

}  // namespace Quorvel::Testing

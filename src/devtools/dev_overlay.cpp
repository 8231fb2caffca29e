/*
 * Draws the developer window as a panel that the engine's DevUi calls back. OnCreate registers the
 * callback, which runs Draw; Draw first polls F1 and then, while visible, fills one ImGui window
 * with run figures, messages and the object inspector. SetVisible ties the log's place on the bus
 * to visibility, so messages sent while the overlay is hidden are missing from the list. The
 * object tree writes `selected`, and the component list below it reads that in the same pass.
 */
#include "devtools/dev_overlay.h"

#include <fmt/format.h>
#include <imgui.h>

#include "flow/config.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/devui/dev_ui.h"
#include "platform/devui/field_browser.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "runner/player_behaviour.h"

namespace Quorvel::Devtools {

using Platform::Engine;
using Platform::GameObject;

// When the tools are off or no UI is active, panel_ stays 0, which OnDestroy reads as nothing to
// remove.
void DevOverlay::OnCreate() {
  Platform::DevUi* ui = Engine::Current().Find<Platform::DevUi>();
  if (Engine::Current().options().developerTools && ui && ui->active())
    panel_ = ui->AddPanel([self = Platform::Ref<DevOverlay>(this)] {
      // The panel holds a reference to the component, not a bare pointer, and draws only if it
      // still resolves.
      if (DevOverlay* live = self.get()) live->Draw();
    });
}

// The engine and its UI are looked up again, since either may be gone at teardown. Detaching the
// log does not depend on a panel, because SetVisible can attach it without one.
void DevOverlay::OnDestroy() {
  if (panel_ != 0)
    if (Engine* engine = Engine::CurrentOrNull())
      if (auto* ui = engine->Find<Platform::DevUi>()) ui->RemovePanel(panel_);
  log_->Detach();
}

// Setting the same value twice is harmless: Attach and Detach return early when there is nothing
// to change.
void DevOverlay::SetVisible(bool visible) {
  visible_ = visible;
  // The log costs a text per message: it listens only while someone looks.
  if (visible)
    log_->Attach();
  else
    log_->Detach();
}

void DevOverlay::Draw() {
  // Polled here, not in an update step, so F1 works while the game is paused.
  if (Platform::Input::Current().GetKeyDown(Platform::KeyCode::F1)) SetVisible(!visible_);
  // This return must stay below the key check, or F1 could never open a hidden overlay.
  if (!visible_) return;
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(380, 560), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  if (ImGui::Begin("Developer (F1)")) {
    DrawRun();
    DrawMessages();
    DrawInspector();
  }
  // ImGui wants End after every Begin, even one that returned false because the window is
  // collapsed. EndChild in DrawInspector follows the same rule.
  ImGui::End();
}

void DevOverlay::DrawRun() {
  // The frame time is derived from the rate: 50 fps gives 20.00 ms. The floor of 1 avoids a
  // division by zero before a rate is known.
  ImGui::Text("%.0f fps (%.2f ms)%s", ImGui::GetIO().Framerate,
              1000.0f / std::max(ImGui::GetIO().Framerate, 1.0f),
              Engine::Current().paused() ? "  PAUSED" : "");
  const int state = static_cast<int>(Manager::PlayStateManager::Instance().curState());
  ImGui::Text("run state: %s (%d)", CodeName(state), state);
  if (auto* game = gameObject().scene().FindObjectOfType<Manager::GameManager>()) {
    const int way = static_cast<int>(game->way);
    ImGui::Text("way: %s (%d)", game->way == Enum::Way::Fly ? "Fly" : "Swim", way);
  }
  if (auto* runner = gameObject().scene().FindObjectOfType<Behaviour::PlayerBehaviour>()) {
    const int growth = runner->Progress;
    ImGui::Text("growth: %d  stage: %d  %s", growth, growth / Data::Config::ProgressSpace,
                std::string(Data::Config::StageTitle(growth)).c_str());
  } else {
    ImGui::TextDisabled("growth: no runner in the scene");
  }
}

void DevOverlay::DrawMessages() {
  if (!ImGui::CollapsingHeader("Messages", ImGuiTreeNodeFlags_DefaultOpen)) return;
  // Newest first. The test runs before the decrement, so the unsigned index never wraps inside the
  // body: a size of 3 visits 2, 1, 0, and a size of 0 visits nothing.
  for (std::size_t i = log_->size(); i-- > 0;) {
    const MessageLog::Entry& e = log_->at(i);
    ImGui::Text("%6llu  %3d %-13s %s", static_cast<unsigned long long>(e.frame), e.code,
                CodeName(e.code), e.payload.c_str());
  }
}

void DevOverlay::DrawTree(GameObject& object) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (object.transform().childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected.get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
  if (!object.activeInHierarchy())
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
  // The object's address is the ImGui id, so siblings with equal names keep separate open states.
  const bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.name().c_str());
  // Popped before the children are drawn, so the grey covers this row alone. The condition must
  // match the one at the push, or ImGui's style stack goes out of balance.
  if (!object.activeInHierarchy()) ImGui::PopStyleColor();
  if (ImGui::IsItemClicked()) selected = Platform::Ref<GameObject>(object);
  // TreePop belongs only to a node that reported open. A leaf reports open too, so it runs an
  // empty loop and still pops.
  if (!open) return;
  for (int i = 0; i < object.transform().childCount(); ++i)
    DrawTree(object.transform().GetChild(i).gameObject());
  ImGui::TreePop();
}

void DevOverlay::DrawInspector() {
  if (!ImGui::CollapsingHeader("Objects")) return;
  if (ImGui::BeginChild("tree", ImVec2(0, 160), true)) {
    const auto roots =
        gameObject().scene().roots();  // a copy: a click must not see the list change
    for (GameObject* root : roots) DrawTree(*root);
  }
  ImGui::EndChild();
  GameObject* object = selected.get();
  if (!object) {
    ImGui::TextDisabled("select an object");
    return;
  }
  const glm::vec3 p = object->transform().position();
  ImGui::Text("%s  tag '%s'  at (%.2f, %.2f, %.2f)", object->name().c_str(), object->tag().c_str(),
              p.x, p.y, p.z);
  for (const auto& component : object->components()) {
    // ImGui shows only the text before "##" but hashes the whole string, so two components of one
    // type fold separately.
    const std::string header =
        fmt::format("{}##{}", component->TypeName(), static_cast<const void*>(component.get()));
    if (!ImGui::CollapsingHeader(header.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
    for (const Platform::InspectedField& f : Platform::InspectFields(*component)) {
      // Fields step in by depth: 12 pixels at depth 0, 36 at depth 2. The Unindent must take back
      // the same amount, or later rows drift.
      ImGui::Indent(12.0f * static_cast<float>(f.depth + 1));
      ImGui::Text("%s: %s", f.name.c_str(), f.value.c_str());
      ImGui::Unindent(12.0f * static_cast<float>(f.depth + 1));
    }
  }
}

}  // namespace Quorvel::Devtools

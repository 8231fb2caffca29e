/*
 * Feeds two sources of pausing into the engine's own pause flag: the pause key, read in Step, and
 * focus loss, heard through a window listener. The engine holds the only real pause state;
 * viewShowsPaused_ just records what the game's view was last told, so UpdateView can spot a
 * difference wherever the change came from. While a view is set, the ImGui overlay stays away.
 */
#include "platform/shell/pause_control.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include "platform/backends/engine_backends.h"
#include "platform/devui/dev_ui.h"
#include "platform/input/input.h"
#include "platform/kernel/system_registry.h"
#include "platform/shell/window.h"

namespace Quorvel::Platform {

// After Input (100), before the canvases (200).
QUORVEL_ENGINE_SYSTEM(PauseControl, 150, FramePhase::Input);

PauseControl::PauseControl(Engine& engine, EngineBackends& backends) : engine_(engine) {
  Window* window = backends.window;
  if (window && !window->offscreen())
    windowListener_ = window->AddEventListener([this](const SDL_Event& event) {
      if (event.type != SDL_WINDOWEVENT) return;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusLost();
#ifdef __EMSCRIPTEN__
      // A hidden page (another tab, the phone's home screen) may keep its focus.
      if (event.window.event == SDL_WINDOWEVENT_HIDDEN) FocusLost();
#endif
    });
  if (DevUi* ui = engine.Find<DevUi>(); ui && ui->active())
    panel_ = ui->AddPanel([this] { DrawOverlay(); });
}

// Both ids stay 0 when nothing was registered. The UI and the window are looked up again here
// because either may already be gone.
PauseControl::~PauseControl() {
  if (panel_ != 0)
    if (DevUi* ui = engine_.Find<DevUi>()) ui->RemovePanel(panel_);
  if (windowListener_ != 0)
    if (Window* window = Window::CurrentOrNull()) window->RemoveEventListener(windowListener_);
}

// A new view is assumed to show a running game, so one set during a pause is told of it by the
// next UpdateView, and one set while running hears nothing yet.
void PauseControl::SetView(std::function<void(bool paused)> view) {
  view_ = std::move(view);
  viewShowsPaused_ = false;
}

void PauseControl::SetPaused(bool paused) {
  engine_.SetPaused(paused);
  UpdateView();
}

void PauseControl::UpdateView() {
  if (!view_ || engine_.paused() == viewShowsPaused_) return;
  // Recorded before the call, so a view that pauses or resumes from inside it is compared with the
  // state it was just told.
  viewShowsPaused_ = engine_.paused();
  view_(viewShowsPaused_);
}

void PauseControl::Step(FramePhase) {
  const Input* input = engine_.Find<Input>();
  if (input && input->GetPauseDown()) engine_.SetPaused(!engine_.paused());
  // Also a pause set on the engine itself since the last frame.
  UpdateView();
}

}  // namespace Quorvel::Platform

namespace Quorvel::Platform {

void PauseControl::DrawOverlay() {
  if (!engine_.paused() || view_) return;
  const ImGuiViewport* view = ImGui::GetMainViewport();
  // The frozen frame shows through a dim veil.
  ImGui::GetBackgroundDrawList()->AddRectFilled(
      view->Pos, ImVec2(view->Pos.x + view->Size.x, view->Pos.y + view->Size.y),
      IM_COL32(0, 0, 0, 130));
  ImGui::SetNextWindowPos(
      ImVec2(view->Pos.x + view->Size.x * 0.5f, view->Pos.y + view->Size.y * 0.5f),
      ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // A height of 0 lets ImGui fit the window to its contents; the -1 button widths below stretch to
  // its right edge.
  ImGui::SetNextWindowSize(ImVec2(260, 0));
  ImGui::Begin("Paused", nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted("The game is paused.");
  ImGui::Spacing();
  if (ImGui::Button("Resume", ImVec2(-1, 44))) Resume();
  if (ImGui::Button("Quit", ImVec2(-1, 44))) Quit();
  ImGui::TextDisabled("Esc resumes");
  ImGui::End();
}

}  // namespace Quorvel::Platform

/*
 * Ties Dear ImGui's lifetime and frames to the game window. The constructor starts ImGui, then
 * registers an event listener and a before-swap hook; the hook calls Draw, which runs the panels
 * in the order they were added. On a missing or offscreen window, or a failed start, nothing is
 * registered and panels are merely stored.
 */
#include "platform/devui/dev_ui.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/backends/engine_backends.h"
#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"
#include "platform/render/gl/gl_dialect.h"
#include "platform/shell/window.h"

namespace Quorvel::Platform {

// Before the pause control (150), which puts its overlay here.
QUORVEL_ENGINE_SYSTEM(DevUi, 140);

DevUi::DevUi(Engine&, EngineBackends& backends) {
  Window* window = backends.window;
  if (!window || window->offscreen()) return;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside wherever the game was started
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window->sdlWindow(), window->glContext()) ||
      !ImGui_ImplOpenGL3_Init(GlslVersionLine())) {
    Log::Warning("developer UI: Dear ImGui cannot start on this window; no overlays");
    ImGui::DestroyContext();
    return;
  }
  // Set only once both ImGui back ends run: a null window_ tells the destructor there is nothing
  // to shut down.
  window_ = window;
  eventListener_ =
      window->AddEventListener([](const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); });
  window->SetBeforeSwap([this] { Draw(); });
}

DevUi::~DevUi() {
  if (!window_) return;
  // The window is touched only while it is still the current one; the hook and listener must go
  // because Draw captures this object.
  if (Window::CurrentOrNull() == window_) {
    window_->SetBeforeSwap(nullptr);
    window_->RemoveEventListener(eventListener_);
  }
  // The ImGui back ends shut down before the context they live in is destroyed.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

int DevUi::AddPanel(std::function<void()> panel) {
  panels_.emplace_back(nextPanel_, std::move(panel));
  return nextPanel_++;
}

void DevUi::RemovePanel(int id) {
  std::erase_if(panels_, [id](const auto& entry) { return entry.first == id; });
}

void DevUi::Draw() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i].second();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace Quorvel::Platform

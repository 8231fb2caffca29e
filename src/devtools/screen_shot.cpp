/*
 * Takes a developer's screenshot on P: game time stops, the renderer is asked for a picture, and a
 * note stays on screen until O sets time running. Capture only queues its request in asked_; a
 * later OnUpdate finds out through ReportWritten whether the file was written and logs it. Without
 * developer tools the keys do nothing and no note panel is added.
 */
#include "devtools/screen_shot.h"

#include <imgui.h>

#include "platform/devui/dev_ui.h"
#include "platform/input/input.h"
#include "platform/kernel/engine.h"
#include "platform/kernel/screen.h"
#include "platform/kernel/uuid.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/scene/ref.h"
#include "platform/store/data_dir.h"
#include "platform/store/key_value_store.h"

namespace fs = std::filesystem;
using namespace Quorvel::Platform;

std::string ScreenShot::SizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Each "/Assets" in dataPath is replaced and the text around it kept: for size 1080x1920,
// "/g/Assets" becomes "/g/", kProductName and "_Screenshot/1080x1920". The match is
// case-sensitive, so a path holding only "/assets" uses dataDir instead, giving
// "Screenshots/1080x1920" below it.
std::string ScreenShot::Folder(const std::string& dataPath, const std::string& sizeText,
                               const fs::path& dataDir) {
  static constexpr std::string_view kAssets = "/Assets";
  if (dataPath.find(kAssets) == std::string::npos)
    return (dataDir / "Screenshots" / sizeText).string();
  std::string replacement = "/";
  replacement.append(kProductName).append("_Screenshot/").append(sizeText);
  std::string folder;
  std::size_t from = 0;
  // The search resumes after the match in dataPath, not in the text being built, so an inserted
  // replacement is never matched again.
  for (std::size_t at; (at = dataPath.find(kAssets, from)) != std::string::npos;
       from = at + kAssets.size())
    folder.append(dataPath, from, at - from).append(replacement);
  return folder.append(dataPath, from);
}

// The fresh UUID keeps pictures of the same size from overwriting one another.
std::string ScreenShot::FileName(const std::string& sizeText) {
  std::string name = sizeText;
  return name.append("_").append(NewUuidV4()).append(".png");
}

void ScreenShot::OnCreate() {
  Engine& engine = Engine::Current();
  DevUi* ui = engine.Find<DevUi>();
  // The panel holds a Ref rather than a bare this, and draws nothing once the Ref no longer yields
  // the component.
  if (engine.options().developerTools && ui && ui->active())
    notePanel_ = ui->AddPanel([self = Ref<ScreenShot>(this)] {
      if (ScreenShot* live = self.get()) live->DrawNote();
    });
}

void ScreenShot::OnDestroy() {
  // 0 stands for no panel. The engine or its DevUi may be gone before this component, so both are
  // looked up and checked.
  if (notePanel_ != 0)
    if (Engine* engine = Engine::CurrentOrNull())
      if (auto* ui = engine->Find<DevUi>()) ui->RemovePanel(notePanel_);
  notePanel_ = 0;
}

void ScreenShot::OnUpdate() {
  if (!Engine::Current().options().developerTools) return;
  // Runs before the keys are read, so a shot asked for in this update is first looked for in the
  // next one, after the renderer has had a chance to write it.
  ReportWritten();
  const Input& input = Input::Current();
  if (input.GetKeyDown(KeyCode::P)) Capture();
  if (input.GetKeyDown(KeyCode::O)) {
    // The scale goes to 1 whatever it was before the freeze.
    Time::SetTimeScale(1);
    frozen_ = false;
  }
}

void ScreenShot::DrawNote() {
  if (!frozen_) return;
  ++notesDrawn_;
  const ImGuiViewport* view = ImGui::GetMainViewport();
  // The pivot (0.5, 0) puts the middle of the note's top edge on this point, so it stays centred
  // whatever its width.
  ImGui::SetNextWindowPos(ImVec2(view->Pos.x + view->Size.x * 0.5f, view->Pos.y + 12.0f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.0f));
  ImGui::SetNextWindowBgAlpha(0.75f);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration |
                                      ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##screenshot-frozen", nullptr, kFlags)) {
    // "Frozen for a screenshot — O resumes"; the developer UI's font has no em dash, so it is
    // drawn as a rule.
    ImGui::TextUnformatted("Frozen for a screenshot");
    ImGui::SameLine();
    const float height = ImGui::GetTextLineHeight();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + height * 0.55f),
                                        ImVec2(at.x + height, at.y + height * 0.55f),
                                        ImGui::GetColorU32(ImGuiCol_Text));
    // AddLine paints without moving the layout cursor; this reserves the square the rule is drawn
    // in, so the next text does not cover it.
    ImGui::Dummy(ImVec2(height, height));
    ImGui::SameLine();
    ImGui::TextUnformatted("O resumes");
  }
  // ImGui needs End after each Begin, even when Begin returned false.
  ImGui::End();
}

void ScreenShot::Capture() {
  Time::SetTimeScale(0);
  frozen_ = true;
  Engine& engine = Engine::Current();
  RenderSystem& renderer = engine.Get<RenderSystem>();
  if (!renderer.drawsPixels()) {
    Log::Error("ScreenShot: nothing was captured: a headless run draws no pixels");
    return;
  }
  const Screen& screen = engine.Get<Screen>();
  const std::string size = SizeText(screen.width(), screen.height());
  // The generic form has forward slashes on every platform, which the search for "/Assets" relies
  // on.
  const std::string dataPath = engine.options().assetsDir.generic_string();
  // The user's data folder is only looked up when the rule needs it: the folder of the game's
  // store (--data-dir when one was given), else the default one.
  fs::path dataDir;
  if (dataPath.find("/Assets") == std::string::npos) {
    const fs::path& store = KeyValueStore::Shared().file();
    dataDir = store.empty() ? ResolveDataDir() : store.parent_path();
  }
  const std::string folder = Folder(dataPath, size, dataDir);
  const std::string fileName = FileName(size);
  // The folder is made when the file is written. Errors listing it are the file system's
  // own: that frame's step fails and nothing is captured.
  int files = 0;
  if (fs::exists(folder))
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) ++files;
  const fs::path file = fs::path(folder) / fileName;
  renderer.CaptureScreenshot(file);
  // The new picture is not on disk yet, hence the one added: with 3 files in the folder it is
  // reported as number 4.
  asked_.push_back({file, fileName, folder, files + 1});
}

void ScreenShot::ReportWritten() {
  for (const Shot& shot : asked_) {
    if (!fs::is_regular_file(shot.file)) continue;  // the renderer has logged why
    std::string line = "***截图成功:";
    line.append(shot.fileName).append("  |***存放路径").append(shot.folder);
    Log::Info(line.append("  |***该尺寸数量").append(std::to_string(shot.ordinal)));
  }
  // Each shot is checked once: one whose file is missing is dropped with the rest, not tried
  // again.
  asked_.clear();
}

#include "devtools/screen_shot.h"

#include "platform/input/input.h"
#include "platform/kernel/engine.h"
#include "platform/kernel/screen.h"
#include "platform/kernel/uuid.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/store/data_dir.h"
#include "platform/store/key_value_store.h"

namespace fs = std::filesystem;
using namespace Quorvel::Platform;

std::string ScreenShot::SizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string ScreenShot::Folder(const std::string& dataPath, const std::string& sizeText,
                               const fs::path& dataDir) {
  static constexpr std::string_view kAssets = "/Assets";
  if (dataPath.find(kAssets) == std::string::npos)
    return (dataDir / "Screenshots" / sizeText).string();
  std::string replacement = "/";
  replacement.append(kProductName).append("_Screenshot/").append(sizeText);
  std::string folder;
  std::size_t from = 0;
  for (std::size_t at; (at = dataPath.find(kAssets, from)) != std::string::npos;
       from = at + kAssets.size())
    folder.append(dataPath, from, at - from).append(replacement);
  return folder.append(dataPath, from);
}

std::string ScreenShot::FileName(const std::string& sizeText) {
  std::string name = sizeText;
  return name.append("_").append(NewUuidV4()).append(".png");
}

void ScreenShot::OnUpdate() {
  ReportWritten();
  const Input& input = Input::Current();
  if (input.GetKeyDown(KeyCode::P)) Capture();
  if (input.GetKeyDown(KeyCode::O)) Time::SetTimeScale(1);
}

void ScreenShot::Capture() {
  Time::SetTimeScale(0);
  Engine& engine = Engine::Current();
  RenderSystem& renderer = engine.Get<RenderSystem>();
  if (!renderer.drawsPixels()) {
    Log::Error("ScreenShot: nothing was captured: a headless run draws no pixels");
    return;
  }
  const Screen& screen = engine.Get<Screen>();
  const std::string size = SizeText(screen.width(), screen.height());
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
  asked_.push_back({file, fileName, folder, files + 1});
}

void ScreenShot::ReportWritten() {
  for (const Shot& shot : asked_) {
    if (!fs::is_regular_file(shot.file)) continue;  // the renderer has logged why
    std::string line = "***截图成功:";
    line.append(shot.fileName).append("  |***存放路径").append(shot.folder);
    Log::Info(line.append("  |***该尺寸数量").append(std::to_string(shot.ordinal)));
  }
  asked_.clear();
}

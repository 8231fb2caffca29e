// The JSON prefab and scene reader on any bytes, through the real asset store: each input is
// written as "Fuzz/Input.json" into a copy of the game's and the fixtures' asset folders (so
// nested prefabs, references, materials and textures resolve) and loaded as a prefab, as a
// scene and as any other JSON asset kind (materials, animator controllers). A reader fault is an
// AssetError naming the file and the JSON path; any other exception, a crash or a sanitizer report
// is a finding.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/assets/asset_error.h"
#include "platform/assets/asset_store.h"
#include "platform/kernel/engine.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/shell/backend_sets.h"
// A fixture component with a field of every kind the reader knows.
#include "platform/assets/field_probe.h"  // from tests/

namespace fs = std::filesystem;
using namespace Quorvel::Platform;

namespace {

// The asset folder of the run, removed when the fuzzer exits.
struct Workspace {
  fs::path root;
  std::unique_ptr<Engine> engine;

  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    root = fs::path(pattern) / "assets";
    fs::create_directories(root / "Fuzz");
    for (const char* source : {QUORVEL_FUZZ_ASSETS, QUORVEL_FUZZ_FIXTURES})
      fs::copy(source, root, fs::copy_options::recursive | fs::copy_options::skip_existing);
    Log::Configure({.console = false});
    engine = std::make_unique<Engine>(EngineOptions{.assetsDir = root}, HeadlessBackends());
  }
  ~Workspace() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(root.parent_path(), ec);
  }
};

Workspace& Work() {
  static Workspace work;
  return work;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Work();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Workspace& work = Work();
  {
    std::ofstream out(work.root / "Fuzz" / "Input.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A fresh store each time: nothing cached from an earlier input.
  AssetStore store(work.root);
  try {
    store.LoadPrefab("Fuzz/Input");
  } catch (const AssetError&) {
  }
  try {
    store.LoadAsset("Fuzz/Input");
  } catch (const AssetError&) {
  }
  Scene scene(false);  // the reader only: no creation steps of the game's components
  try {
    store.LoadScene("Fuzz/Input", scene);
  } catch (const AssetError&) {
  }
  return 0;
}

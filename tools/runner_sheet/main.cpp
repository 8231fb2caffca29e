// runner_sheet: draws the runner's body at every stage, -4 (the fish-man) to +4 (the bird),
// from the front and from the game's camera behind it, with the game's own renderer,
// offscreen, into one PNG, to judge the models by:
//
//     runner_sheet --out build/shots/runner.png
//
// Only the prefab's Body is drawn; the parts each stage shows follow the runner's growth
// rules (a stage's heads, legs and arms swapped, the grown parts at full size).

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/assets/asset_store.h"
#include "platform/kernel/engine.h"
#include "platform/render/camera.h"
#include "platform/render/frame_image.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instantiate.h"
#include "platform/scene/transform.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"

namespace {

using namespace Quorvel::Platform;

// The parts a stage shows, by path below Body.
std::vector<std::string> PartsOf(int stage) {
  // The sign of the stage picks the form and its size picks how far that form has grown, so parts
  // add up as the number rises. Stage 3 gives Torso, Belt, FlyHead, both FlyLegs, both FlyPaws,
  // Pack and FlyWings. The list may hold empty or repeated names, which ShowStage tolerates.
  std::vector<std::string> on = {"Torso", "Belt"};
  const bool fly = stage > 0, swim = stage < 0;
  const int s = std::abs(stage);
  on.push_back(fly ? "FlyHead" : swim ? "SwimHead" : "Head");
  // Stage -4 drops legs, arms and pack together, as MerTail and Dorsal join further down; stages
  // -1 to -3 still keep them.
  if (!(swim && s >= 4)) {
    on.push_back(fly ? "FlyLegL" : "LegL");
    on.push_back(fly ? "FlyLegR" : "LegR");
    // Below fly stage 2 the single part "Arms" stands in for the pair of paws, so this slot stays
    // empty and is skipped later.
    on.push_back(fly && s >= 2 ? "FlyPawL" : "");
    on.push_back(fly && s >= 2 ? "FlyPawR" : "Arms");
    if (fly && s >= 2) on.back() = "FlyPawR";
    on.push_back(fly && s >= 4 ? "FlyParts" : "Pack");
  }
  if (fly && s >= 3) on.push_back("FlyWings");
  // Steps by two, so the parts are Mao0, Mao2, Mao4 and Mao6.
  if (fly && s >= 4)
    for (int i = 0; i < 8; i += 2) on.push_back(fmt::format("Mao{}", i));
  if (swim && s >= 2) on.insert(on.end(), {"FinL", "FinR"});
  if (swim && s >= 3) on.push_back("Tail");
  if (swim && s >= 4) on.insert(on.end(), {"MerTail", "Dorsal"});
  return on;
}

void ShowStage(Transform& body, int stage) {
  // The same body serves each picture, so every direct child is switched off first; otherwise
  // parts of the previous stage would stay visible.
  for (int i = 0; i < body.childCount(); ++i) body.GetChild(i).gameObject().SetActive(false);
  for (const std::string& name : PartsOf(stage))
    if (!name.empty())
      if (Transform* part = body.Find(name)) {
        part->gameObject().SetActive(true);
        // Grown parts are holders tweened from scale 0 to 1.
        if (name.starts_with("Fin") || name == "Tail" || name == "FlyWings" ||
            name.starts_with("Mao"))
          part->SetLocalScale(glm::vec3(1));
      }
  if (stage > 0 && stage < 2)
    if (Transform* arms = body.Find("Arms")) arms->gameObject().SetActive(true);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws the runner at every stage into one PNG, offscreen."};
  std::string assets = QUORVEL_SOURCE_ASSETS;
  std::string out = "build/shots/runner.png";
  int cell = 240;
  std::vector<int> only;
  std::vector<std::string> parts;
  app.add_option("--assets", assets, "The asset folder")->check(CLI::ExistingDirectory);
  app.add_option("--out", out, "The PNG to write");
  app.add_option("--cell", cell, "Width of one picture in pixels (4:3 portrait)");
  // Values are not limited to the range: beyond ±4 the thresholds in PartsOf give the same parts
  // as ±4.
  app.add_option("--stages", only, "Only these stages (default: -4 to 4)");
  app.add_option("--parts", parts, "Show only these parts (paths below Body)");
  // On a bad option or --help this macro returns from main itself, before any window or engine
  // exists.
  CLI11_PARSE(app, argc, argv);
  try {
    // Integer division rounds the height down: 240 gives 320, 100 gives 133.
    const int w = cell, h = cell * 4 / 3;
    // The window must come before the engine, which takes its backends from it, and as a local it
    // is destroyed after the engine.
    Window window(WindowOptions{.width = w, .height = h, .offscreen = true});
    Engine engine(EngineOptions{.assetsDir = assets, .screenWidth = w, .screenHeight = h},
                  WindowBackends(window));
    engine.Get<RenderSettings>().SetSkybox(engine.assets().Load<Material>("Materials/SkyFly"));
    GameObject& light = GameObject::Create("Light");
    light.transform().SetLocalEulerAngles({45, -30, 0});
    light.AddComponent<Light>().intensity = 1.1f;
    GameObject& ground = GameObject::Create("Ground");
    auto& road = ground.AddComponent<MeshRenderer>();
    road.SetMesh(MeshKind::Plane);
    road.SetSharedMaterial(engine.assets().Load<Material>("Materials/Road"));

    GameObject* prefab = engine.assets().LoadPrefab("Runner/Runner");
    if (!prefab) throw std::runtime_error("no prefab Runner/Runner");
    Transform* bodyTemplate = prefab->transform().Find("Runner/Render/Model/Body");
    if (!bodyTemplate) throw std::runtime_error("the runner has no Runner/Render/Model/Body");
    GameObject& body = Instantiate(bodyTemplate->gameObject());

    GameObject& camera = GameObject::Create("MainCamera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>().fieldOfView = 40;

    struct View {
      glm::vec3 position, euler, light;
    };
    // From the front, a little to the side, lit from over the camera's shoulder; then from
    // behind and above, as the game's camera sees the runner.
    const View views[] = {{{1.1f, 1.4f, 2.7f}, {8, 202, 0}, {40, 200, 0}},
                          {{0, 3.2f, -4.6f}, {22, 0, 0}, {40, -20, 0}}};
    // Stages given by hand keep their order and repeats, each taking its own pair of cells.
    std::vector<int> stages = only;
    if (stages.empty())
      for (int stage = -4; stage <= 4; ++stage) stages.push_back(stage);
    // Up to three stages fit on one row, front views then back views. The full nine make 18 cells,
    // hence 6 columns and 3 rows, or 1440x960 at the default cell.
    const int columns = stages.size() > 3 ? 6 : static_cast<int>(stages.size()) * 2;
    // Rounds up so a partly filled last row still gets space: four stages make 8 cells and 2 rows.
    const int cells = static_cast<int>(stages.size()) * 2, rows = (cells + columns - 1) / columns;
    FrameImage sheet{w * columns, h * rows, {}};
    // Fills the sheet with opaque white, which is what cells left over in the last row show.
    sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 255);
    int index = 0;
    for (int v = 0; v < 2; ++v)
      for (int stage : stages) {
        // Runs even when --parts is given, because it also sets the scale of the stage's grown
        // parts; the block below then replaces only what is visible.
        ShowStage(body.transform(), stage);
        if (!parts.empty()) {
          for (int i = 0; i < body.transform().childCount(); ++i)
            body.transform().GetChild(i).gameObject().SetActive(false);
          for (const std::string& name : parts)
            if (Transform* part = body.transform().Find(name)) part->gameObject().SetActive(true);
        }
        camera.transform().SetLocalPosition(views[v].position);
        camera.transform().SetLocalEulerAngles(views[v].euler);
        light.transform().SetLocalEulerAngles(views[v].light);
        // Parts, camera and light are all set before this step, so the frame captured after it
        // belongs to this cell.
        engine.StepFixed();
        FrameImage frame;
        if (!engine.Get<RenderSystem>().CaptureFrame(frame))
          throw std::runtime_error("the renderer gave no frame to read");
        // Cells fill left to right, then down: with 6 columns of 240x320, index 7 lands at x0 =
        // 240, y0 = 320.
        const int x0 = (index % columns) * w, y0 = (index / columns) * h;
        // Copied row by row because a sheet row is wider than a frame row. The frame must be w by
        // h with four bytes per pixel, as the offsets are computed from w and h, not from the
        // frame's own size.
        for (int y = 0; y < h; ++y)
          std::copy_n(&frame.rgba[static_cast<std::size_t>(y) * w * 4], w * 4,
                      &sheet.rgba[(static_cast<std::size_t>(y0 + y) * sheet.width + x0) * 4]);
        // Runs on across both views, so the back views continue right after the last front view,
        // even in mid-row.
        ++index;
      }
    // Reached only once every cell is drawn; an exception in the loop skips the write.
    WritePng(sheet, out);
    std::cout << fmt::format(
        "runner_sheet: wrote {} ({}x{}, stages -4..4 from the front, then "
        "from behind)\n",
        out, sheet.width, sheet.height);
  } catch (const std::exception& e) {
    std::cerr << "runner_sheet: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

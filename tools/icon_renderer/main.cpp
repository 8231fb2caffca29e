// icon_renderer: draws the game's icon with the game's own renderer, offscreen, and writes
// it as square PNGs, one per size. The committed icons in packaging/icons are its output:
//
//     icon_renderer --assets assets --out packaging/icons
//
// The picture: the runner (the game's capsule body and skin) with a pair of wings, a gold
// coin beside it, under a deeper version of the flying sky, so the pale body and white wings
// stand out at 16 px too.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/assets/asset_store.h"
#include "platform/kernel/engine.h"
#include "platform/render/camera.h"
#include "platform/render/frame_image.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"

namespace {

using namespace Quorvel::Platform;

// Sets up a small scene of primitive meshes, sky, camera and light, and captures it once for each
// requested size. main loops over the sizes and calls Render, which opens an offscreen window and
// engine of that size, has BuildIcon fill the scene through Part, steps once and saves the
// captured frame. Each size is thus rendered at its own resolution, not scaled down from a larger
// picture. No scene state passes from one size to the next.
void Part(Engine& engine, const char* name, MeshKind mesh, const char* material, glm::vec3 position,
          glm::vec3 euler, glm::vec3 scale) {
  GameObject& object = GameObject::Create(name);
  object.transform().SetLocalPosition(position);
  object.transform().SetLocalEulerAngles(euler);
  object.transform().SetLocalScale(scale);
  auto& renderer = object.AddComponent<MeshRenderer>();
  renderer.SetMesh(mesh);
  renderer.SetSharedMaterial(engine.assets().Load<Material>(material));
}

void BuildIcon(Engine& engine) {
  // The icon's colours go onto a clone, so the material loaded from the store keeps its own.
  std::shared_ptr<Material> sky = engine.assets().Load<Material>("Materials/SkyFly")->Clone();
  sky->SetColor("_SkyColor", {0.04f, 0.16f, 0.52f, 1});
  sky->SetColor("_EquatorColor", {0.16f, 0.40f, 0.82f, 1});
  sky->SetColor("_GroundColor", {0.06f, 0.22f, 0.62f, 1});
  sky->SetFloat("_EnablePatternOverlay", 0);
  sky->SetFloat("_EnableSun", 0);
  engine.Get<RenderSettings>().SetSkybox(sky);

  GameObject& camera = GameObject::Create("MainCamera");
  camera.SetTag("MainCamera");
  // The camera sits at negative z, so in the parts below a smaller z means nearer to the viewer.
  camera.transform().SetLocalPosition({0, 1.2f, -4.6f});
  camera.transform().SetLocalEulerAngles({6, 0, 0});
  camera.AddComponent<Camera>().fieldOfView = 40;

  GameObject& light = GameObject::Create("Light");
  light.transform().SetLocalEulerAngles({40, -30, 0});
  light.AddComponent<Light>().intensity = 1.1f;

  Part(engine, "Body", MeshKind::Capsule, "Materials/Runner", {-0.25f, 0.75f, 0}, {0, 0, 0},
       {0.8f, 0.9f, 0.8f});
  // The wings mirror each other about the body's x of -0.25: -0.95 and 0.45 are both 0.7 away,
  // with opposite roll. Their z of 0.3 puts them behind the body. Moving the body means moving
  // both wings and the beak with it.
  Part(engine, "WingLeft", MeshKind::Sphere, "Materials/Wing", {-0.95f, 1.25f, 0.3f}, {0, 0, -35},
       {1.1f, 0.45f, 0.1f});
  Part(engine, "WingRight", MeshKind::Sphere, "Materials/Wing", {0.45f, 1.25f, 0.3f}, {0, 0, 35},
       {1.1f, 0.45f, 0.1f});
  Part(engine, "Beak", MeshKind::Cone, "Materials/BirdBeak", {-0.25f, 1.15f, -0.45f}, {-90, 0, 0},
       {0.25f, 0.3f, 0.25f});
  // The quarter turn about x brings the thin y axis round to the viewing direction, so the coin
  // shows its face and not its rim.
  Part(engine, "Coin", MeshKind::Cylinder, "Materials/Gold", {0.95f, 0.1f, -0.4f}, {90, 0, 20},
       {0.7f, 0.06f, 0.7f});
}

void Render(const std::filesystem::path& assets, int size, const std::filesystem::path& file) {
  // Declared before the engine, whose backends are made from it, so it is destroyed after the
  // engine.
  Window window(WindowOptions{.width = size, .height = size, .offscreen = true});
  Engine engine(EngineOptions{.assetsDir = assets, .screenWidth = size, .screenHeight = size},
                WindowBackends(window));
  BuildIcon(engine);
  // The step has to come between building the scene and capturing, because CaptureFrame needs a
  // frame to read.
  engine.StepFixed();
  FrameImage image;
  if (!engine.Get<RenderSystem>().CaptureFrame(image))
    throw std::runtime_error("icon: the renderer gave no frame to read");
  WritePng(image, file);
  std::cout << fmt::format("icon: wrote {} ({}x{})\n", file.string(), size, size);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws the game's icon into PNG files, offscreen."};
  std::string assets = QUORVEL_SOURCE_ASSETS;
  std::string out = "packaging/icons";
  // Sizes given on the command line replace this list.
  std::vector<int> sizes{16, 32, 48, 64, 128, 256, 512};
  app.add_option("--assets", assets, "The asset folder")->check(CLI::ExistingDirectory);
  app.add_option("--out", out, "The folder of the icons (quorvel-<size>.png)");
  app.add_option("--sizes", sizes, "Square sizes in pixels");
  CLI11_PARSE(app, argc, argv);
  try {
    // The first failure ends the loop; icons already written stay on disk. Size 16 goes to
    // quorvel-16.png in the output folder.
    for (int size : sizes)
      Render(assets, size, std::filesystem::path(out) / fmt::format("quorvel-{}.png", size));
  } catch (const std::exception& e) {
    std::cerr << "icon_renderer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

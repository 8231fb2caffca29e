// Offscreen frames per second on the software renderer: a runner-like scene (sky with clouds
// and sun, a road, a row of instanced coins, pickups and boards) drawn at the game's sizes;
// OffscreenFrameWithCanvas adds a HUD-like canvas (panels, a filled gauge, a coin sprite, five
// text labels, one with an outline) and a looping particle effect.
//
//   build/release/bench/render_bench
// Without a GL context the benchmarks report an error and are skipped.

#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "platform/app/window.h"
#include "platform/fx/particle_system.h"
#include "platform/gui/canvas.h"
#include "platform/gui/image.h"
#include "platform/gui/rect_transform.h"
#include "platform/gui/sprite.h"
#include "platform/gui/text.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/road_strip.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace {

using namespace Quorvel::Platform;

void BuildScene(Engine& engine, int width, int height) {
  auto sky = std::make_shared<Material>("Sky");
  sky->SetColor("_SkyColor", {0.2f, 0.45f, 0.95f, 1});
  sky->SetColor("_EquatorColor", {0.95f, 0.9f, 0.8f, 1});
  sky->SetColor("_GroundColor", {0.35f, 0.4f, 0.5f, 1});
  sky->SetFloat("_EquatorHeight", 0.15f);
  sky->SetFloat("_EquatorSmoothness", 0.6f);
  sky->SetFloat("_EnablePatternOverlay", 1);
  sky->SetFloat("_EnableSun", 1);
  sky->SetColor("_CloudsLightColor", {1, 1, 1, 1});
  sky->SetColor("_CloudsShadowColor", {0.7f, 0.75f, 0.9f, 1});
  engine.Get<RenderSettings>().SetSkybox(sky);

  auto road = std::make_shared<Material>("Road");
  road->SetColor("_Color", {0.95f, 0.5f, 0.3f, 1});
  road->SetColor("_RimColor", {1, 0.9f, 0.6f, 0.6f});
  GameObject& roadObject = GameObject::Create("Road");
  auto& roadRenderer = roadObject.AddComponent<MeshRenderer>();
  roadRenderer.SetMesh(MeshKind::Road);
  roadRenderer.SetSharedMaterial(road);
  std::vector<glm::vec3> path;
  for (int i = 0; i <= 60; ++i)
    path.push_back(
        {std::sin(static_cast<float>(i) * 0.1f) * 6.0f, 0, static_cast<float>(i) * 3.0f});
  roadObject.AddComponent<RoadStrip>().SetPoints(path);

  auto coin = std::make_shared<Material>("Standard");
  coin->SetColor("_Color", {1, 0.8f, 0.1f, 1});
  for (int i = 0; i < 60; ++i) {
    GameObject& o = GameObject::Create("Coin");
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(MeshKind::Cylinder);
    r.SetSharedMaterial(coin);
    o.transform().SetPosition(
        {std::sin(static_cast<float>(i) * 0.3f) * 6.0f, 0.6f, static_cast<float>(i) * 2.5f});
    o.transform().SetLocalScale({0.6f, 0.05f, 0.6f});
  }
  const char* pickups[] = {"Sphere", "Capsule", "Cone", "Cube"};
  for (int i = 0; i < 24; ++i) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor("_Color", {0.2f + 0.03f * static_cast<float>(i), 0.7f, 0.4f, 1});
    GameObject& o = GameObject::Create("Pickup");
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(*MeshKindFromName(pickups[i % 4]));
    r.SetSharedMaterial(m);
    o.transform().SetPosition(
        {(i % 2 ? 1.5f : -1.5f) + std::sin(static_cast<float>(i) * 0.75f) * 6.0f, 0.7f,
         5.0f + static_cast<float>(i) * 6.0f});
  }
  GameObject& light = GameObject::Create("Light");
  light.AddComponent<Light>();
  light.transform().SetRotation(
      glm::quatLookAtLH(glm::normalize(glm::vec3(0.3f, -0.6f, -0.7f)), {0, 1, 0}));
  engine.Get<RenderSystem>().SetDefaultView(RenderSystem::LookAtView(
      {0, 4, -7}, {0, 0.5f, 6}, 60.0f, static_cast<float>(width) / static_cast<float>(height)));
}

RectTransform& Element(Canvas& canvas, const char* name, glm::vec2 position, glm::vec2 size) {
  GameObject& o = GameObject::Create(name);
  o.SetLayer(kUiLayer);
  o.transform().SetParent(&canvas.transform(), false);
  auto& rect = o.AddComponent<RectTransform>();
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return rect;
}

void BuildCanvas() {
  GameObject& root = GameObject::Create("Canvas");
  root.SetLayer(kUiLayer);
  Canvas& canvas = root.AddComponent<Canvas>();
  auto& top = Element(canvas, "TopBar", {0, 860}, {1080, 200}).gameObject().AddComponent<Image>();
  top.SetColor({0, 0, 0, 0.35f});
  auto& gauge = Element(canvas, "Gauge", {0, 700}, {800, 60}).gameObject().AddComponent<Image>();
  gauge.SetColor({0.3f, 0.9f, 0.4f, 1});
  gauge.SetType(Image::Type::Filled);
  gauge.SetFillAmount(0.6f);
  auto texture = std::make_shared<Texture>(2, 2, std::vector<std::uint8_t>(16, 220));
  GameObject& coin = GameObject::Create("Coin");
  coin.SetLayer(kUiLayer);
  coin.transform().SetParent(&canvas.transform(), false);
  coin.AddComponent<Sprite>().SetSprite(texture);
  coin.transform().SetLocalScale({4000, 4000, 1});
  coin.transform().SetLocalPosition({380, 860, 0});
  const char* texts[] = {"Level 12", "1.23K", "Tap to start", "Swim!", "x5"};
  Text* prompt = nullptr;
  for (int i = 0; i < 5; ++i) {
    auto& label = Element(canvas, texts[i], {0, 500.0f - static_cast<float>(i) * 260}, {1000, 200})
                      .gameObject()
                      .AddComponent<Text>();
    label.SetText(texts[i]);
    label.SetFontSize(i == 0 ? 110 : 80);
    if (i == 2) prompt = &label;
  }
  prompt->SetOutlineWidth(0.4f);
  prompt->material()->SetColor("_OutlineColor", {0.1f, 0.2f, 0.5f, 1});

  GameObject& fx = GameObject::Create("Splash");
  fx.transform().SetPosition({0, 1, 8});
  auto& particles = fx.AddComponent<ParticleSystem>();
  particles.SetStartColor({0.6f, 0.9f, 1, 0.8f});
  particles.burstCount = 40;
  particles.maxParticles = 120;
  particles.startLifetime = 2.5f;
  particles.duration = 0.5f;
  particles.loop = true;
  particles.Play();
}

void OffscreenFrame(benchmark::State& state, bool withCanvas) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::optional<Window> window;
  try {
    window.emplace(WindowOptions{.width = width, .height = height, .offscreen = true});
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  Engine engine(
      {.assetsDir = ".", .headless = false, .screenWidth = width, .screenHeight = height});
  BuildScene(engine, width, height);
  if (withCanvas) BuildCanvas();
  RenderBackend& backend = engine.Get<RenderSystem>().backend();
  engine.StepFixed();  // first frame uploads meshes and compiles nothing new
  backend.Finish();
  for (auto _ : state) {
    engine.StepFixed();
    backend.Finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = backend.stats().drawCalls;
  state.counters["quads"] = backend.stats().canvasQuads;
  state.counters["particles"] = backend.stats().particles;
}
BENCHMARK_CAPTURE(OffscreenFrame, SceneOnly, false)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(OffscreenFrame, WithCanvas, true)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

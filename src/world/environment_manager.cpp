/*
 * Writes property values from look materials into the two materials the scene renders, sky and
 * road independently. At start the sky is copied in one go and then installed in the render
 * settings, while the road already takes the tweened path that later changes use. SetEnvironment
 * and SetRode only choose a look; the two lerp methods check the references and do the writing.
 * The rendered materials are changed in place, so they hold the current look and no other record
 * of it is kept here.
 */
#include "world/environment_manager.h"

#include <array>
#include <string>

#include "flow/config.h"
#include "platform/render/render_settings.h"
#include "platform/tween/tweens.h"

namespace Quorvel::Manager {

using Platform::Material;
using Platform::MissingReferenceError;
using Platform::Tweens::MaterialColor;
using Platform::Tweens::MaterialFloat;
using MaterialPtr = std::shared_ptr<Material>;

namespace {

// The sky shader's properties, in the order they are copied.
struct SkyProperty {
  std::string_view name;
  bool isColor;
  bool tweened;  // on a change of way; switches are set at once
};
// A colour entry must be tweened: SkyboxColorLerp tests `tweened` first and would write an
// untweened colour as a float, from its x alone.
constexpr std::array<SkyProperty, 9> kSkyProperties{{
    {"_SkyColor", true, true},
    {"_EquatorColor", true, true},
    {"_GroundColor", true, true},
    {"_EquatorHeight", false, true},
    {"_EquatorSmoothness", false, true},
    {"_EnablePatternOverlay", false, false},
    {"_EnableSun", false, false},
    {"_CloudsLightColor", true, true},
    {"_CloudsShadowColor", true, true},
}};

// Returns the caller's own reference, so pass a pointer that outlives the use of the result, such
// as a member.
const MaterialPtr& Require(const MaterialPtr& material, std::string_view field) {
  if (!material)
    throw MissingReferenceError("EnvironmentManager: the material " + std::string(field) +
                                " is not set");
  return material;
}

}  // namespace

void EnvironmentManager::OnStart() {
  const MaterialPtr& look = Data::Config::DefaultWay() == Enum::Way::Fly
                                ? Require(SkyboxMat, "SkyboxMat")
                                : Require(SwimboxMat, "SwimboxMat");
  const MaterialPtr& sky = Require(UsedSkybox, "UsedSkybox");
  // `tweened` is ignored here: at scene start there is no earlier look to fade from.
  for (const SkyProperty& p : kSkyProperties) {
    if (p.isColor)
      sky->SetColor(p.name, look->GetColor(p.name));
    else
      sky->SetFloat(p.name, look->GetFloat(p.name));
  }
  Platform::Engine::Current().Get<Platform::RenderSettings>().SetSkybox(sky);
  RodeColorLerp(NormalRode);
}

void EnvironmentManager::SetEnvironment(Enum::Way way) {
  SkyboxColorLerp(way == Enum::Way::Fly ? SkyboxMat : SwimboxMat);
}

void EnvironmentManager::SkyboxColorLerp(const MaterialPtr& look) {
  Require(look, "sky look");
  const MaterialPtr& sky = Require(UsedSkybox, "UsedSkybox");
  // Every value is read before any tween starts.
  std::array<glm::vec4, kSkyProperties.size()> values{};
  for (std::size_t i = 0; i < kSkyProperties.size(); ++i) {
    const SkyProperty& p = kSkyProperties[i];
    // A float is spread over all four components, so 0.5 becomes (0.5, 0.5, 0.5, 0.5) and is read
    // back below through x.
    values[i] = p.isColor ? look->GetColor(p.name) : glm::vec4(look->GetFloat(p.name));
  }
  for (std::size_t i = 0; i < kSkyProperties.size(); ++i) {
    const SkyProperty& p = kSkyProperties[i];
    if (!p.tweened)
      sky->SetFloat(p.name, values[i].x);
    else if (p.isColor)
      MaterialColor(sky, p.name, values[i], kLerpSeconds);
    else
      MaterialFloat(sky, p.name, values[i].x, kLerpSeconds);
  }
}

void EnvironmentManager::SetRode(bool change) { RodeColorLerp(change ? WaterRode : NormalRode); }

void EnvironmentManager::RodeColorLerp(const MaterialPtr& look) {
  Require(look, "road look");
  const MaterialPtr& road = Require(UsedRode, "UsedRode");
  // A texture has no in-between value, so it changes at once while the two colours fade towards
  // the new look.
  road->SetTexture("_MainTex", look->GetTexture("_MainTex"));
  MaterialColor(road, "_Color", look->GetColor("_Color"), kLerpSeconds);
  MaterialColor(road, "_RimColor", look->GetColor("_RimColor"), kLerpSeconds);
}

}  // namespace Quorvel::Manager

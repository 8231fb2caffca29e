/*
 * Checks that the environment manager brings the right look onto the two materials on show,
 * UsedSkybox and UsedRode. SetEnvironment picks the sky by way and SetRode picks the road by a
 * flag. The road's texture and the sky's on/off values change at once, while colours fade over 0.2
 * s, so tests let a fade end with Run before they compare colours.
 */
#include "world/environment_manager.h"

#include <gtest/gtest.h>

#include "flow/config.h"
#include "platform/render/render_settings.h"
#include "world_fixture.h"

namespace Quorvel::Manager {
namespace {

using Enum::Way;
using Platform::Material;

const char* const kSkyColors[] = {"_SkyColor", "_EquatorColor", "_GroundColor", "_CloudsLightColor",
                                  "_CloudsShadowColor"};
const char* const kSkyFloats[] = {"_EquatorHeight", "_EquatorSmoothness", "_EnablePatternOverlay",
                                  "_EnableSun"};

// Colours that tweens land on agree to float rounding.
bool Near(const glm::vec4& a, const glm::vec4& b) {
  // The squared distance over all four channels must stay under 1e-8, a distance of 0.0001: one
  // channel off by 0.00005 passes, one off by 0.0002 does not.
  const glm::vec4 d = a - b;
  return glm::dot(d, d) < 1e-8f;
}

class EnvironmentTest : public Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadMain();
  }
  static EnvironmentManager& Env() { return EnvironmentManager::Instance(); }
  static void ExpectSky(const Material& look) {
    const Material& sky = *Env().UsedSkybox;
    for (const char* p : kSkyColors) {
      EXPECT_TRUE(Near(sky.GetColor(p), look.GetColor(p))) << p;
    }
    for (const char* p : kSkyFloats) EXPECT_NEAR(sky.GetFloat(p), look.GetFloat(p), 1e-5f) << p;
  }
  // Whole frames covering `seconds` of scaled time.
  void Run(float seconds) { engine().StepFrames(static_cast<int>(seconds * 60.0f) + 1); }
};

TEST_F(EnvironmentTest, TheFirstFrameShowsTheDefaultWaysSkyInstalledAsTheScenesSky) {
  engine().StepFixed();
  const auto& look = Data::Config::DefaultWay() == Way::Fly ? Env().SkyboxMat : Env().SwimboxMat;
  ExpectSky(*look);
  // The scene must hold the very material that the manager changes, or later switches of way would
  // not show.
  EXPECT_EQ(engine().Get<Platform::RenderSettings>().skybox(), Env().UsedSkybox);
  EXPECT_EQ(Env().UsedRode->GetTexture("_MainTex"), Env().NormalRode->GetTexture("_MainTex"));
  // This steps 13 frames, the 12 that 0.2 s needs and one to spare, so the road's first fade has
  // ended.
  Run(0.2f);
  EXPECT_TRUE(Near(Env().UsedRode->GetColor("_Color"), Env().NormalRode->GetColor("_Color")));
  EXPECT_TRUE(Near(Env().UsedRode->GetColor("_RimColor"), Env().NormalRode->GetColor("_RimColor")));
  ExpectSky(*look);
}

TEST_F(EnvironmentTest, SwitchesChangeAtOnceAndColoursReachTheLookInAFifthOfASecond) {
  Run(0.3f);
  const Way start = Data::Config::DefaultWay();
  const Way flip = start == Way::Fly ? Way::Swim : Way::Fly;
  // Each way differs from the one before it, so `other` is the look on show at every switch, and
  // both directions are covered. The wait above lets the opening fades end first.
  for (Way way : {flip, start, flip}) {
    const auto& look = way == Way::Fly ? Env().SkyboxMat : Env().SwimboxMat;
    const auto& other = way == Way::Fly ? Env().SwimboxMat : Env().SkyboxMat;
    Env().SetEnvironment(way);
    EXPECT_EQ(Env().UsedSkybox->GetFloat("_EnableSun"), look->GetFloat("_EnableSun"));
    EXPECT_EQ(Env().UsedSkybox->GetFloat("_EnablePatternOverlay"),
              look->GetFloat("_EnablePatternOverlay"));
    // The colours still show the other look for now.
    EXPECT_TRUE(Near(Env().UsedSkybox->GetColor("_SkyColor"), other->GetColor("_SkyColor")));
    engine().StepFixed();
    EXPECT_FALSE(Near(Env().UsedSkybox->GetColor("_SkyColor"), look->GetColor("_SkyColor")));
    Run(0.2f);
    ExpectSky(*look);
  }
}

TEST_F(EnvironmentTest, AQuickSecondChangeOfWayEndsOnTheSecondLook) {
  Run(0.3f);
  Env().SetEnvironment(Way::Fly);
  engine().StepFrames(3);
  // Three frames are 0.05 s, so the second call arrives inside the time of a 0.2 s fade. A first
  // fade left running would go on writing its own colours over the second's.
  Env().SetEnvironment(Way::Swim);
  Run(0.3f);
  ExpectSky(*Env().SwimboxMat);
}

TEST_F(EnvironmentTest, TheRoadTakesTheWaterLookOnlyWhenAsked) {
  Run(0.3f);
  const std::pair<bool, bool> calls[] = {{true, true}, {false, false}};
  for (const auto& [change, water] : calls) {
    Env().SetRode(change);
    const auto& look = water ? Env().WaterRode : Env().NormalRode;
    EXPECT_EQ(Env().UsedRode->GetTexture("_MainTex"), look->GetTexture("_MainTex"));
    Run(0.2f);
    EXPECT_TRUE(Near(Env().UsedRode->GetColor("_Color"), look->GetColor("_Color")));
    EXPECT_TRUE(Near(Env().UsedRode->GetColor("_RimColor"), look->GetColor("_RimColor")));
  }
  // The second call comes before any frame, and its default argument means the normal road: the
  // water fade must not win.
  Env().SetRode(true);
  Env().SetRode();
  Run(0.2f);
  EXPECT_EQ(Env().UsedRode->GetTexture("_MainTex"), Env().NormalRode->GetTexture("_MainTex"));
  EXPECT_TRUE(Near(Env().UsedRode->GetColor("_Color"), Env().NormalRode->GetColor("_Color")));
}

TEST_F(EnvironmentTest, AMissingLookFailsNamingIt) {
  // The look is taken away after loading, so the error has to come from SetRode itself.
  Env().WaterRode = nullptr;
  EXPECT_THROW(Env().SetRode(true), Platform::MissingReferenceError);
}

}  // namespace
}  // namespace Quorvel::Manager

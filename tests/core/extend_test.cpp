/*
 * Checks the Extend helpers: shortening digit strings, colour tags, logging, timing an action,
 * scattering UI positions, and cloning, parenting, destroying and loading objects. The text and
 * logging cases are plain tests, while those that need a scene, a screen or assets share a fixture
 * with an engine. Log output is read back through a capture declared before the helper runs.
 * Object lifetime is watched through refs that turn false once the object is gone, which takes a
 * fixed step of the engine after the request.
 */
#include "core/extend.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/texture.h"
#include "platform/kernel/screen.h"
#include "platform/scene/scene.h"
#include "support/test_engine.h"

namespace Quorvel::Util::Tools {
namespace {

using Platform::GameObject;
using Platform::Log::Level;

// At most four digits survive and the rest are cut off, so 12345 gives 12.34K and 999999 stays
// 999.9K instead of becoming 1M. Zeros at the end of the fraction go too: 1200 gives 1.2K. Empty
// input gives empty output.
TEST(ShortNumStr, ShortensByGroupsOfThreeWithoutRounding) {
  const std::pair<const char*, const char*> cases[] = {
      {"7", "7"},
      {"100", "100"},
      {"999", "999"},
      {"1000", "1K"},
      {"1050", "1.05K"},
      {"1200", "1.2K"},
      {"1234", "1.234K"},
      {"10000", "10K"},
      {"12345", "12.34K"},
      {"123456", "123.4K"},
      {"100100", "100.1K"},
      {"999999", "999.9K"},
      {"1000000", "1M"},
      {"1234567", "1.234M"},
      {"1000000000", "1B"},
      {"1001000", "1.001M"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Extend::ShortNumStr(in), out) << in;
  // The last named suffix, then "E" for anything longer.
  EXPECT_EQ(Extend::ShortNumStr("1" + std::string(69, '0')), "1Af");
  // The suffix follows the number of full groups of three behind the leading digits: 70 digits
  // make 23 groups and still have a name, while 73 digits make 24 and fall through to "E".
  EXPECT_EQ(Extend::ShortNumStr("1" + std::string(72, '0')), "1E");
  EXPECT_EQ(Extend::ShortNumStr("1" + std::string(90, '0')), "1E");
}

TEST(StringColor, WrapsInAColourTag) {
  EXPECT_EQ(Extend::StringColor("Main", glm::vec4(1, 0, 0, 1)), "<color=#FF0000>Main</color>");
  // Clamped, scaled, rounded; alpha left out.
  EXPECT_EQ(Extend::StringColor("x", glm::vec4(0.5f, 2.0f, -1.0f, 0.2f)),
            "<color=#80FF00>x</color>");
  // Each channel is scaled by 255 and rounded to the nearest: 0.1 gives 25.5, so 26 or 1A; 0.2
  // gives 51 or 33; 0.3 gives 76.5, so 77 or 4D.
  EXPECT_EQ(Extend::StringColor("y", glm::vec4(0.1f, 0.2f, 0.3f, 1)), "<color=#1A334D>y</color>");
  // A colour given as text goes into the tag unchanged, with its letter case kept.
  EXPECT_EQ(Extend::StringColor("Main", "red"), "<color=red>Main</color>");
  EXPECT_EQ(Extend::StringColor("Main", "#12ab34"), "<color=#12ab34>Main</color>");
}

TEST(ExtendLog, ForwardsTheTextFormAtEachLevel) {
  Platform::Log::Capture log;
  Extend::Log(12);
  Extend::Warn(std::string("careful"));
  Extend::Error(glm::vec2(1, 2));
  // Fatal on a mismatch, because the checks below index the captured lines.
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].level, Level::Info);
  EXPECT_EQ(log.lines()[0].text, "12");
  EXPECT_EQ(log.lines()[1].level, Level::Warning);
  EXPECT_EQ(log.lines()[1].text, "careful");
  EXPECT_EQ(log.lines()[2].level, Level::Error);
  EXPECT_EQ(log.lines()[2].text, "(1, 2)");
}

TEST(CodeCost, RunsTheActionAndLogsItsNameInYellowWithTheTime) {
  Platform::Log::Capture log;
  int runs = 0;
  Extend::CodeCost([&] { ++runs; }, "Build");
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& text = log.lines()[0].text;
  const std::string head = "<color=#FFFF00>Build</color> => ";
  ASSERT_TRUE(text.starts_with(head)) << text;
  // stod reads the leading number and ignores whatever text follows it.
  const double ms = std::stod(text.substr(head.size()));
  EXPECT_GE(ms, 0.0);
  // An empty function is refused with an exception.
  EXPECT_THROW(Extend::CodeCost(std::function<void()>()), std::invalid_argument);
}

// Gives the tests below engine() and scene().
class ExtendSceneTest : public Testing::EngineTest {};

TEST_F(ExtendSceneTest, RangeUIPosStaysWithinAQuarterAndAnEighthOfTheCurrentWidth) {
  ASSERT_EQ(engine().options().screenWidth, 1080);
  const glm::vec3 pos(100, 200, 55);
  // The start-up width, then the widths after two resizes of the window.
  for (const int width : {1080, 400, 1600}) {
    engine().Get<Platform::Screen>().SetSize(width, 1920);
    // Whole-number division, giving 270, 100 and 400 for the three widths. A range still based on
    // the start-up width would break the upper bound at 400 and, most likely, the lower bound at
    // 1600.
    const float quarter = static_cast<float>(width / 4);
    float maxX = 0, maxY = 0;
    for (int i = 0; i < 2000; ++i) {
      const glm::vec2 p = Extend::RangeUIPos(pos);
      maxX = std::max(maxX, std::abs(p.x - pos.x));
      maxY = std::max(maxY, std::abs(p.y - pos.y));
    }
    EXPECT_LE(maxX, quarter) << width;
    EXPECT_LE(maxY, quarter / 2) << width;
    EXPECT_GT(maxX, quarter * 0.75f) << width;  // it does scatter, across most of the range
    EXPECT_GT(maxY, quarter * 0.75f / 2) << width;
  }
}

TEST_F(ExtendSceneTest, InstantiateKeepsTheTemplateNameOrTheEngineName) {
  GameObject& coin = scene().CreateObject("Coin");
  coin.transform().SetPosition({1, 2, 3});
  GameObject& clone = Extend::Instantiate(coin);
  EXPECT_EQ(clone.name(), "Coin");
  EXPECT_NE(&clone, &coin);
  EXPECT_EQ(clone.transform().position(), glm::vec3(1, 2, 3));
  GameObject& placed = Extend::Instantiate(coin, {5, 0, 0}, {0, 90, 0});
  // Passing a placement selects the overload that leaves the engine's "(Clone)" ending on the
  // name.
  EXPECT_EQ(placed.name(), "Coin(Clone)");
  EXPECT_NEAR(placed.transform().position().x, 5.0f, 1e-5f);
  // A yaw of 90 degrees turns forward from +Z to +X.
  EXPECT_NEAR(placed.transform().forward().x, 1.0f, 1e-5f);
}

TEST_F(ExtendSceneTest, SetParentKeepsWorldOrLocalPlacement) {
  GameObject& parent = scene().CreateObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  GameObject& a = scene().CreateObject("a");
  GameObject& b = scene().CreateObject("b");
  a.transform().SetPosition({1, 0, 0});
  b.transform().SetPosition({1, 0, 0});
  EXPECT_EQ(&Extend::SetParent(a, parent.transform()), &a);
  // By default the world position is kept, so under a parent at x = 10 the local x becomes -9.
  EXPECT_EQ(a.transform().position(), glm::vec3(1, 0, 0));
  Extend::SetParent(b, parent, true);
  EXPECT_EQ(b.transform().parent(), &parent.transform());
  // With true the local position is kept instead: 10 + 1 = 11.
  EXPECT_EQ(b.transform().position(), glm::vec3(11, 0, 0));
}

TEST_F(ExtendSceneTest, GetComponentFollowsAPathAndDestoryWaitsForTheFrameEnd) {
  GameObject& root = scene().CreateObject("root");
  GameObject& mid = scene().CreateObject("mid", &root.transform());
  GameObject& leaf = scene().CreateObject("leaf", &mid.transform());
  EXPECT_EQ(Extend::GetComponent<Platform::Transform>(root, "mid/leaf"), &leaf.transform());
  EXPECT_EQ(Extend::GetComponent<Platform::Transform>(root, "mid/none"), nullptr);
  Platform::Ref<GameObject> ref(leaf);
  Extend::Destory(leaf);
  EXPECT_TRUE(ref);
  // The pending removal happens in this step, so `leaf` is a dangling reference afterwards and
  // only the ref may be asked.
  engine().StepFixed();
  EXPECT_FALSE(ref);
}

TEST_F(ExtendSceneTest, DontDestoryKeepsAnObjectAcrossASceneChange) {
  GameObject& kept = scene().CreateObject("kept");
  GameObject& dropped = scene().CreateObject("dropped");
  EXPECT_EQ(&Extend::DontDestory(kept), &kept);
  Platform::Ref<GameObject> keptRef(kept), droppedRef(dropped);
  scene().UnloadAll();
  engine().StepFixed();
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(droppedRef);
}

TEST_F(ExtendSceneTest, LoadOfAMissingAssetIsEmpty) {
  // A missing asset yields null, unlike one of the wrong kind, which throws in the next test.
  EXPECT_EQ(Extend::Load<GameObject>("No/Such/Prefab"), nullptr);
  EXPECT_EQ(Extend::Load<Platform::Asset>("No/Such/Asset"), nullptr);
}

TEST_F(ExtendSceneTest, LoadOfAPrefabFromAnAssetOfAnotherKindIsAnInvalidCast) {
  ASSERT_NE(Extend::Load<GameObject>("Runner/Runner"), nullptr);
  for (const char* other : {"Coin", "Materials/Road", "Scenes/Main", "Animators/CoinSpin"}) {
    try {
      Extend::Load<GameObject>(other);
      ADD_FAILURE() << other << " loaded as a prefab";
    } catch (const InvalidCastError& e) {
      EXPECT_STREQ(e.what(), ("Extend::Load: the asset '" + std::string(other) +
                              "' is not a Quorvel::Platform::GameObject")
                                 .c_str());
    } catch (const std::exception& e) {
      // Non-fatal, so the remaining assets are still tried.
      ADD_FAILURE() << other << ": " << TypeName(typeid(e)) << ": " << e.what();
    }
  }
  // Still a prefab once loaded, and the other way round too.
  EXPECT_NE(Extend::Load<GameObject>("Runner/Runner"), nullptr);
  EXPECT_THROW(Extend::Load<Platform::Texture>("Materials/Road"), InvalidCastError);
}

}  // namespace
}  // namespace Quorvel::Util::Tools

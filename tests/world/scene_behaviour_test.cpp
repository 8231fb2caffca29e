/*
 * Checks how a level's SceneBehaviour finds its parts, switches on the finish of a way, measures
 * its boards and lists its active nodes. The fixture loads the main scene before each test, and
 * Layout() then reaches the behaviour of the level that the scene manager holds. Tests move,
 * switch off or destroy parts of that level and read the outcome from the layout's fields, its
 * return values or the GetForword message that ActiveEnd sends.
 */
#include "world/scene_behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/extend.h"
#include "world_fixture.h"

namespace Quorvel::Behaviour {
namespace {

using Enum::Way;
using Platform::Transform;

constexpr int kGetForword = static_cast<int>(Enum::MessageType::GetForword);

class SceneBehaviourTest : public Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadMain();
  }
  static SceneBehaviour& Layout() { return Scenes().sceneBehaviour.Require(); }
  // Places the fly boards (children 1..3 of FlyMul) at the given world positions.
  static void PlaceFlyBoards(const std::vector<glm::vec3>& at) {
    Transform& row = At("FlyGO/FlyMul");
    for (std::size_t i = 0; i < at.size(); ++i)
      row.GetChild(static_cast<int>(i) + 1).SetPosition(at[i]);
  }
};

TEST_F(SceneBehaviourTest, ANewLevelFindsItsPartsWithBothFinishesOff) {
  // This copy comes straight from the prefab, so the finishes are seen as they are before any
  // ActiveEnd call on it.
  Platform::GameObject& copy =
      Util::Tools::Extend::Instantiate(*assets().LoadPrefab("Levels/Level1"));
  auto& layout = *copy.GetComponent<SceneBehaviour>();
  EXPECT_EQ(layout.More.get(), copy.transform().Find("Items/More"));
  EXPECT_EQ(layout.Coin.get(), copy.transform().Find("Items/Coin"));
  EXPECT_EQ(layout.Doors.get(), copy.transform().Find("Doors"));
  EXPECT_FALSE(layout.FlyGO->activeSelf());
  EXPECT_FALSE(layout.SwimGO->activeSelf());
  EXPECT_FLOAT_EQ(layout.JudgePosition, 0.8f);
}

TEST_F(SceneBehaviourTest, ActiveEndSendsTheBoardAxisAndListsTheActiveFinishsBoards) {
  struct Case {
    std::vector<glm::vec3> boards;
    Way way;
    std::string axis;
    std::vector<float> positions;
  };
  // A fly case expects the boards' own coordinates on the chosen axis. The swim cases expect -1,
  // -2, -3 whatever the boards given, because PlaceFlyBoards moves only the fly row.
  const Case cases[] = {
      // Five apart along z.
      {{{0, 0, 105}, {0, 0, 110}, {0, 0, 115}}, Way::Fly, "z", {105, 110, 115}},
      // One z, spread along x.
      {{{-4, 0, 100}, {0, 0, 100}, {4, 0, 100}}, Way::Fly, "x", {-4, 0, 4}},
      // Exactly 1.0 apart in z counts as x.
      {{{7, 0, 100}, {8, 0, 101}, {9, 0, 102}}, Way::Fly, "x", {7, 8, 9}},
      // Swim measures the fly row for the axis and lists the swim boards' heights.
      {{{0, 0, 105}, {0, 0, 110}, {0, 0, 115}}, Way::Swim, "z", {-1, -2, -3}},
      {{{-4, 0, 100}, {0, 0, 100}, {4, 0, 100}}, Way::Swim, "x", {-1, -2, -3}},
  };
  Testing::Recorder forward(kGetForword);
  for (const Case& c : cases) {
    PlaceFlyBoards(c.boards);
    // One recorder serves all the cases, so it is emptied to let the count below cover this case
    // alone.
    forward.msgs.clear();
    Layout().ActiveEnd(c.way);
    ASSERT_EQ(forward.msgs.size(), 1u);
    EXPECT_EQ(forward.msgs[0].Data().As<std::string>(), c.axis);
    EXPECT_EQ(Layout().Positions, c.positions);
    EXPECT_EQ(Layout().FlyGO->activeSelf(), c.way == Way::Fly);
    EXPECT_EQ(Layout().SwimGO->activeSelf(), c.way == Way::Swim);
  }
}

TEST_F(SceneBehaviourTest, AFlyRowWithoutTwoBoardsFailsActiveEnd) {
  Transform& row = At("FlyGO/FlyMul");
  // The last board goes first: destroying child 2 before it would move child 3 down to index 2.
  // One board is left, so there is no second one to measure a gap against.
  Scenes().scene->scene().DestroyImmediate(row.GetChild(3).gameObject());
  Scenes().scene->scene().DestroyImmediate(row.GetChild(2).gameObject());
  EXPECT_THROW(Layout().ActiveEnd(Way::Fly), std::out_of_range);
}

TEST_F(SceneBehaviourTest, GOSizeIsTheFirstChildsMeshScaledByTheObjectsOwnScale) {
  // Base has world scale (2, 1, 3); its first child holds a unit cube at scale 5.
  EXPECT_EQ(SceneBehaviour::GOSize(At("FlyGO/Base")), glm::vec3(2, 1, 3));
  // Doubling the parent turns the world scale (2, 1, 3) into (4, 2, 6). The child's scale of 5
  // stays out of the result.
  At("FlyGO").SetLocalScale({2, 2, 2});
  EXPECT_EQ(SceneBehaviour::GOSize(At("FlyGO/Base")), glm::vec3(4, 2, 6));
  EXPECT_THROW(SceneBehaviour::GOSize(At("FlyGO/FlyMul/1")), std::out_of_range);
}

TEST_F(SceneBehaviourTest, PlayBXFXStartsTheEffectOfTheWay) {
  Layout().ActiveEnd(Way::Fly);
  Layout().PlayBXFX(Way::Fly);
  EXPECT_TRUE(Layout().SkyBXFX->isPlaying());
  EXPECT_FALSE(Layout().SwimBXFX->isPlaying());
}

TEST_F(SceneBehaviourTest, GetTransformsListsTheActiveSubtreeContainerFirst) {
  At("Items/More/Group/G1").gameObject().SetActive(false);
  std::vector<std::string> names;
  for (const auto& t : SceneBehaviour::GetTransforms(At("Items/More/Group")))
    names.push_back(t->gameObject().name());
  // This must stop the test on failure, because names[1] is read below without a further check.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names.front(), "Group");
  EXPECT_EQ(std::count(names.begin(), names.end(), "G1"), 0);
  EXPECT_EQ(names[1], "G0");
}

}  // namespace
}  // namespace Quorvel::Behaviour

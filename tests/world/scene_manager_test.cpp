/*
 * Checks how the scene manager builds a level, lays its pickups out for the fly or the swim way,
 * parks them and swaps the level for a new one. The fixture loads the main scene first, so its
 * tests start from a level that already has pickups on its anchors. BuildItem and DestoryItem pass
 * pickups between the anchors and the holders under ObjectPool, which is why several tests compare
 * object counts or instances before and after. CreateScene puts a new level in place at once,
 * while the old one lives on until the frame ends.
 */
#include "world/scene_manager.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "flow/config.h"
#include "flow/level_manager.h"
#include "platform/kernel/screen.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline_path.h"
#include "world/object_pool.h"
#include "world_fixture.h"

namespace Quorvel::Manager {
namespace {

using Enum::Way;
using Platform::GameObject;
using Platform::Transform;

// Every anchor that takes a pickup, and the group that holds three of them.
const std::vector<std::string> kMoreAnchors{"Items/More/M0", "Items/More/M1", "Items/More/Group/G0",
                                            "Items/More/Group/G1", "Items/More/Group/G2"};
const std::vector<std::string> kLessAnchors{"Items/Less/L0", "Items/Less/L1"};
const std::vector<std::string> kCoinAnchors{"Items/Coin/C0", "Items/Coin/C1", "Items/Coin/C2"};

class SceneManagerTest : public Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadMain();
  }
  // The ids of whatever sits on the given anchors, one per anchor.
  static std::vector<std::uint32_t> Placed(const std::vector<std::string>& anchors) {
    std::vector<std::uint32_t> ids;
    for (const auto& a : anchors) {
      // An anchor without exactly one child fails the test and adds no id, so GetChild(0) is not
      // called on an empty anchor.
      EXPECT_EQ(At(a).childCount(), 1) << a;
      if (At(a).childCount() == 1) ids.push_back(At(a).GetChild(0).gameObject().id().index);
    }
    return ids;
  }
};

TEST(TemplateIndex, LevelsCycleThroughTheTemplates) {
  // The expected index is the level less one, modulo the count: level 6 gives 5 % 5 = 0, and level
  // 0 wraps round to the last template, 4. INT32_MAX gives 2147483646 % 5 = 1; adding the count to
  // it before taking the remainder would overflow.
  const std::pair<int, int> cases[] = {{1, 0},  {5, 4},  {6, 0}, {0, 4},
                                       {10, 4}, {11, 0}, {3, 2}, {INT32_MAX, 1}};
  for (const auto& [level, index] : cases)
    EXPECT_EQ(SceneManager::TemplateIndex(level, 5), index) << level;
  EXPECT_EQ(SceneManager::TemplateIndex(7, 1), 0);
  EXPECT_THROW(SceneManager::TemplateIndex(-1, 5), std::out_of_range);
  // A remainder by zero is undefined in C++, so a count of zero has to end in an exception
  // instead.
  EXPECT_THROW(SceneManager::TemplateIndex(1, 0), std::domain_error);
}

TEST_F(SceneManagerTest, TheFirstLevelIsBuiltWithCoinsAndTheRunnerOnItsPath) {
  SceneManager& sm = Scenes();
  ASSERT_TRUE(sm.scene);
  EXPECT_EQ(sm.scene->name(), "Level1(Clone)");
  EXPECT_EQ(sm.sceneBehaviour.get(), sm.scene->GetComponent<Behaviour::SceneBehaviour>());
  EXPECT_TRUE(sm.mainCamera);
  // Containers, groups and anchors; never the pickups placed on them.
  EXPECT_EQ(sm.MorePoints.size(), 7u);
  // Less counts its container and two anchors, Coin its container and three. The seven of More are
  // its container, M0, M1, Group and G0 to G2.
  EXPECT_EQ(sm.LessPoints.size(), 3u);
  EXPECT_EQ(sm.CoinPoints.size(), 4u);
  for (const auto& a : kCoinAnchors) EXPECT_EQ(ChildNames(a), std::vector<std::string>{"Coin"});

  // The PathFollower is looked up on the parent of the tagged object, not on the object itself.
  GameObject* runner = scene().FindWithTag("Player");
  auto* follower =
      runner->transform().parent()->gameObject().GetComponent<Platform::PathFollower>();
  EXPECT_EQ(follower->path(), sm.scene->GetComponent<Platform::SplinePath>());
}

TEST_F(SceneManagerTest, BuildItemPutsEachWaysSlotsOnMoreAndLessAndTogglesWater) {
  struct Case {
    Way way;
    std::string more, less;
    bool water;
  };
  // Swim comes round again after Fly, so the switch is checked in both directions and with pickups
  // that have already been parked once.
  const Case cases[] = {{Way::Swim, "PickupA", "PickupB", true},
                        {Way::Fly, "PickupB", "PickupA", false},
                        {Way::Swim, "PickupA", "PickupB", true}};
  for (const Case& c : cases) {
    Scenes().BuildItem(c.way);
    for (const auto& a : kMoreAnchors)
      EXPECT_EQ(ChildNames(a), std::vector<std::string>{c.more}) << a;
    for (const auto& a : kLessAnchors)
      EXPECT_EQ(ChildNames(a), std::vector<std::string>{c.less}) << a;
    // The group node is skipped by the fill: it holds its three anchors only.
    EXPECT_EQ(ChildNames("Items/More/Group"), (std::vector<std::string>{"G0", "G1", "G2"}));
    EXPECT_EQ(Scenes().Water->activeSelf(), c.water);
    // The finish of the way is on, the other off.
    EXPECT_EQ(At("FlyGO").gameObject().activeSelf(), c.way == Way::Fly);
    EXPECT_EQ(At("SwimGO").gameObject().activeSelf(), c.way == Way::Swim);
    // A pickup sits at its anchor, turned like its template.
    const Transform& m0 = At("Items/More/M0");
    EXPECT_EQ(m0.GetChild(0).position(), m0.position());
  }
}

TEST_F(SceneManagerTest, ASecondLayoutTakesTheSameInstancesBack) {
  // The level's load parked what a lay-out of the other way needs beyond what is in play, and
  // made every holder: no lay-out of either way makes an object.
  const auto coins = Placed(kCoinAnchors);
  const std::size_t objects = scene().objectCount();
  const Way other = Data::Config::DefaultWay() == Way::Fly ? Way::Swim : Way::Fly;
  Scenes().BuildItem(other);
  EXPECT_EQ(scene().objectCount(), objects);
  Scenes().BuildItem(Data::Config::DefaultWay());
  const std::size_t warmed = scene().objectCount();
  EXPECT_EQ(warmed, objects);
  const std::size_t live = Platform::Object::LiveCount();
  // The order holds repeats as well as changes of way, since laying out the same way twice must
  // not make objects either.
  for (Way way : {Way::Fly, Way::Fly, Way::Swim, Way::Swim, Way::Fly}) {
    Scenes().BuildItem(way);
    EXPECT_EQ(scene().objectCount(), warmed);
    EXPECT_EQ(Platform::Object::LiveCount(), live);
    // These two calls are made for the one-child check inside Placed. Their ids are dropped,
    // because only the coins are required to be the same instances on the same anchors.
    Placed(kMoreAnchors);
    Placed(kLessAnchors);
    EXPECT_EQ(Placed(kCoinAnchors), coins);
  }
}

TEST_F(SceneManagerTest, DestoryItemEmptiesGroupAnchorsAndKeepsPickupsWhole) {
  Scenes().BuildItem(Way::Fly);
  // The pointers are taken before parking, since the anchors no longer lead to the pickups
  // afterwards. The Fly lay-out puts PickupB on More, hence the holder looked up below.
  std::vector<GameObject*> pickups;
  for (const auto& a : kMoreAnchors) pickups.push_back(&At(a).GetChild(0).gameObject());

  // Given one list, the call parks the pickups of that list alone, so Less keeps its own until the
  // call without arguments further down.
  Scenes().DestoryItem(Scenes().MorePoints);
  for (const auto& a : kMoreAnchors) EXPECT_EQ(At(a).childCount(), 0) << a;
  for (const auto& a : kLessAnchors) EXPECT_EQ(At(a).childCount(), 1) << a;
  Transform* holder = ObjectPool::Instance().transform().Find("PickupB");
  ASSERT_NE(holder, nullptr);
  for (GameObject* p : pickups) {
    EXPECT_FALSE(p->activeSelf());
    EXPECT_EQ(p->transform().parent(), holder);
    // Nothing of the pickup itself went to the pool.
    ASSERT_NE(p->transform().Find("Looks"), nullptr);
    EXPECT_EQ(p->transform().Find("Looks")->childCount(), 3);
    EXPECT_EQ(p->transform().Find("FX/Spark")->childCount(), 1);
  }
  for (const Transform* h : ObjectPool::Instance().transform().children()) {
    if (h->childCount() == 0) continue;  // the other keys' holders, made empty with the level
    EXPECT_TRUE(h->gameObject().name() == "PickupA" || h->gameObject().name() == "PickupB")
        << h->gameObject().name();
  }

  // Without arguments, Less is emptied too, but the coins stay on their anchors.
  Scenes().DestoryItem();
  for (const auto& a : kLessAnchors) EXPECT_EQ(At(a).childCount(), 0) << a;
  for (const auto& a : kCoinAnchors) EXPECT_EQ(At(a).childCount(), 1) << a;
}

TEST_F(SceneManagerTest, TheStageListHoldsPickupsAndGatesButNoCoins) {
  Scenes().BuildItem(Way::Fly);
  SetWay(Way::Fly);
  int pickups = 0, gates = 0;
  for (const auto& b : Scenes().objectBehaviours) {
    EXPECT_FALSE(b->IsCoin());
    (b->IsPickup() ? pickups : gates) += 1;
  }
  // Five anchors under More and two under Less make seven.
  EXPECT_EQ(pickups, 7);
  EXPECT_GE(gates, 4);

  // The size of the change counts here, not its sign: -3 gives the pickups index 2, one below 3,
  // while the Plus gate shows image 3 and the Minus gate image -3.
  Scenes().LevelChange(-3);
  for (const auto& a : kMoreAnchors) {
    auto* pickup = At(a).GetChild(0).gameObject().GetComponent<Behaviour::ObjectBehaviour>();
    EXPECT_EQ(pickup->curIndex, 2) << a;
  }
  EXPECT_TRUE(At("Doors/TenGroup/Plus/DoorImage/3").gameObject().activeSelf());
  EXPECT_TRUE(At("Doors/TenGroup/Minus/DoorImage/-3").gameObject().activeSelf());
  EXPECT_FALSE(At("Doors/TenGroup/Plus/DoorImage/1").gameObject().activeSelf());
}

TEST_F(SceneManagerTest, ALayoutSwitchesGateGroupsBackOn) {
  Scenes().BuildItem(Way::Fly);
  // Both groups are switched off by hand, so the checks below pass only if the second BuildItem
  // switches them on.
  At("Doors/TenGroup").gameObject().SetActive(false);
  At("Doors/ChooseGroup").gameObject().SetActive(false);
  Scenes().BuildItem(Way::Swim);
  EXPECT_TRUE(At("Doors/TenGroup").gameObject().activeSelf());
  EXPECT_TRUE(At("Doors/ChooseGroup").gameObject().activeSelf());
}

TEST_F(SceneManagerTest, ANewLevelReplacesTheOldOneAtTheEndOfTheFrame) {
  // A Ref turns false once its object is destroyed, so the old level can be tested after its end,
  // where a raw pointer would dangle.
  Platform::Ref<GameObject> old = Scenes().scene;
  std::vector<Platform::Ref<GameObject>> placed;
  for (const auto& a : kMoreAnchors) placed.emplace_back(&At(a).GetChild(0).gameObject());
  Scenes().CreateScene();
  EXPECT_NE(Scenes().scene.get(), old.get());
  EXPECT_TRUE(old);
  // Destruction is deferred: the old level is still there right after CreateScene and goes during
  // this step.
  engine().StepFixed();
  EXPECT_FALSE(old);
  // Placed pickups died with their level; the new level has its own.
  for (const auto& p : placed) EXPECT_FALSE(p);
  for (const auto& a : kMoreAnchors) EXPECT_EQ(At(a).childCount(), 1) << a;
}

// Refused before the old level is torn down: the level in play stays, whole and on its path.
TEST_F(SceneManagerTest, ALevelWithAnEmptyBoardRowIsRefusedByNameAndTheOldLevelStays) {
  LevelManager& levels = LevelManager::Instance();
  ASSERT_EQ(levels.curLevel(), 1);
  const Platform::Ref<GameObject> old = Scenes().scene;
  const Platform::Ref<Behaviour::SceneBehaviour> oldLayout = Scenes().sceneBehaviour;
  ASSERT_TRUE(old);
  auto& follower = *scene()
                        .FindWithTag("Player")
                        ->transform()
                        .parent()
                        ->gameObject()
                        .GetComponent<Platform::PathFollower>();
  for (const char* row : {"FlyGO/FlyMul", "SwimGO/SwimMul"}) {
    const std::string name = std::string(row) == "FlyGO/FlyMul" ? "NoFlyBoards" : "NoSwimBoards";
    SCOPED_TRACE(name);
    // Loading the prefab here first shows that it exists, so a missing asset cannot pass for a
    // refused level.
    GameObject* empty = assets().LoadPrefab("Levels/" + name);
    ASSERT_NE(empty, nullptr);
    // Level 1 uses template 0, as asserted for curLevel above, so replacing this entry makes
    // CreateScene pick the level without boards.
    levels.Levels[0] = "Levels/" + name;
    try {
      Scenes().CreateScene();
      ADD_FAILURE() << "a level without boards was built";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()),
                "SceneManager: level '" + name + "' has no boards in '" + row + "'");
    }
    // The step lets any pending destruction happen. Had the old level been marked for it before
    // the exception, the Ref would be false by now.
    engine().StepFixed();
    ASSERT_TRUE(old) << "the level in play was destroyed";
    EXPECT_EQ(Scenes().scene.get(), old.get());
    EXPECT_EQ(Scenes().sceneBehaviour.get(), oldLayout.get());
    EXPECT_EQ(follower.path(), old->GetComponent<Platform::SplinePath>());
    for (const auto& a : kMoreAnchors) EXPECT_EQ(At(a).childCount(), 1) << a;
  }
}

TEST_F(SceneManagerTest, WorldToUGUIMeasuresFromTheCanvasCentreInCanvasUnits) {
  const SceneManager& sm = Scenes();
  ASSERT_TRUE(sm.canvasRectTransform);
  const glm::vec2 d = sm.canvasRectTransform->sizeDelta();
  // On a canvas of zero width the expected x values would all be 0, and the cases could no longer
  // tell left from right.
  ASSERT_GT(d.x, 0.0f);
  const Platform::Camera& camera = *sm.mainCamera;
  const auto& screen = engine().Get<Platform::Screen>();
  const glm::vec4 viewport(0, 0, screen.width(), screen.height());
  const glm::mat4 view = camera.viewMatrix();
  const glm::mat4 projection = camera.projectionMatrix(screen.aspect());
  // The world points drawn on the screen's centre and corners, halfway into the depth range.
  auto onScreen = [&](float x, float y) {
    return glm::unProject(glm::vec3(x, y, 0.5f), view, projection, viewport);
  };
  const float w = viewport.z, h = viewport.w;
  // Window coordinates for glm::unProject start at the lower left, so (w, h) is the top right
  // corner. On a canvas of 800 by 600 that corner is expected at (400, 300) and the bottom right
  // one at (400, -300).
  const std::pair<glm::vec3, glm::vec2> cases[] = {
      {onScreen(w / 2, h / 2), {0, 0}},
      {onScreen(w, h), d / 2.0f},
      {onScreen(0, 0), -d / 2.0f},
      {onScreen(w, 0), {d.x / 2, -d.y / 2}},
  };
  for (const auto& [world, canvas] : cases) {
    const glm::vec2 got = sm.WorldToUGUI(world);
    // Going through inverted float matrices and back is not exact, so half a canvas unit of error
    // is allowed.
    EXPECT_NEAR(got.x, canvas.x, 0.5f);
    EXPECT_NEAR(got.y, canvas.y, 0.5f);
  }
}

}  // namespace
}  // namespace Quorvel::Manager

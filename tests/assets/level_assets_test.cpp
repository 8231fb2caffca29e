// The game's own assets, loaded with the real component types: every level template has the
// parts the world finds by name, the pickups, coin and gates are what the rules expect, and
// both finishes of every level can be finished by the finale's rules.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <set>
#include <string>

#include "core/message/message_manager.h"
#include "flow/config.h"
#include "flow/level_manager.h"
#include "platform/anim/animator.h"
#include "platform/gui/rect_transform.h"
#include "platform/gui/text_mesh.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline_path.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/instantiate.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"
#include "world/door_behaviour.h"
#include "world/object_behaviour.h"
#include "world/scene_behaviour.h"
#include "world/scene_manager.h"

namespace Quorvel::Testing {
namespace {

using Behaviour::ObjectBehaviour;
using Behaviour::SceneBehaviour;
using Enum::ItemType;
using Enum::Way;
using Platform::GameObject;
using Platform::Transform;

// The size of this list is also a rule: the tests expect as many different path lengths, and the
// main scene's LevelManager must hold as many entries.
const char* const kLevels[] = {"Levels/L1", "Levels/L2", "Levels/L3", "Levels/L4", "Levels/L5"};

// Reads prefabs as loaded, without instantiating them, so activity flags and positions are those
// stored in the assets. The helpers throw when a part is missing, which gtest reports as a failure
// of the running test.
class LevelAssetsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The message manager is reached through a shared instance and can outlast a test, so it is
    // emptied at both ends.
    Message::MessageManager::Instance().Clear();
  }
  void TearDown() override {
    EngineTest::TearDown();
    // Comes after the engine's teardown, so that anything registered or left behind during it is
    // dropped as well.
    Message::MessageManager::Instance().Clear();
  }

  // Returns a reference and throws on a missing prefab: gtest's ASSERT macros work only in
  // functions returning void, so they cannot be used here.
  GameObject& Prefab(const std::string& path) {
    GameObject* p = assets().LoadPrefab(path);
    if (!p) throw std::runtime_error("no prefab " + path);
    return *p;
  }
  static Transform& At(const Transform& root, std::string_view path) {
    Transform* t = root.Find(path);
    if (!t)
      throw std::runtime_error("no '" + std::string(path) + "' under " + root.gameObject().name());
    return *t;
  }
  // The same rule SceneManager::BuildItem applies when it passes over a node with more than one
  // child. A node with a single child counts as an anchor.
  static bool IsGroup(const Transform& anchor) { return anchor.childCount() > 1; }
  // The whole name must be a number: "7" gives 7, while "7x" and "Frame" give -1. Checking the end
  // pointer is what rejects trailing characters.
  static int Multiplier(const GameObject& board) {
    int value = 0;
    const std::string& n = board.name();
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
    return ec == std::errc() && end == n.data() + n.size() ? value : -1;
  }
};

TEST_F(LevelAssetsTest, EveryLevelTemplateHasItsNamedParts) {
  // Filled by every pass of the loop and compared after it, since variety between levels cannot be
  // judged from one level alone.
  std::set<int> lengths, spacings;
  for (const char* path : kLevels) {
    SCOPED_TRACE(path);
    GameObject& level = Prefab(path);
    const Transform& root = level.transform();
    auto* layout = level.GetComponent<SceneBehaviour>();
    auto* spline = level.GetComponent<Platform::SplinePath>();
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(spline, nullptr);
    EXPECT_GT(layout->JudgePosition, 0.5f);
    EXPECT_LT(layout->JudgePosition, 1.0f);
    ASSERT_NE(layout->SkyBXFX.get(), nullptr);
    ASSERT_NE(layout->SwimBXFX.get(), nullptr);
    // Each effect must hang under its own finish, so that it is hidden for as long as that finish
    // is switched off.
    EXPECT_TRUE(layout->SkyBXFX->transform().IsChildOf(At(root, "FlyGO")));
    EXPECT_TRUE(layout->SwimBXFX->transform().IsChildOf(At(root, "SwimGO")));
    // The cast drops the fraction, so paths of 120.2 and 120.9 count as the same length: levels
    // must differ in whole units.
    lengths.insert(static_cast<int>(spline->length()));

    // Anchors: singles and group nodes; groups hold two or more (one would be taken for an
    // anchor and receive a pickup of its own).
    for (const char* container : {"Items/More", "Items/Less", "Items/Coin"}) {
      const Transform& c = At(root, container);
      EXPECT_GE(c.childCount(), 3) << container;
      for (const Transform* a : c.children())
        for (const Transform* inner : a->children()) EXPECT_EQ(inner->childCount(), 0) << container;
    }
    // Items/Less is left out on purpose of the rule: its anchors may all be single ones.
    for (const char* container : {"Items/More", "Items/Coin"}) {
      int groups = 0;
      for (const Transform* a : At(root, container).children()) groups += IsGroup(*a);
      EXPECT_GE(groups, 1) << container << " has no group node";
    }

    // Gates: the way-choosing pair first, then +-10 groups.
    const Transform& doors = At(root, "Doors");
    // One pair that chooses the way plus at least two groups that change the value.
    ASSERT_GE(doors.childCount(), 3);
    std::set<int> choosing;
    for (const Transform* gate : doors.GetChild(0).children()) {
      auto* b = gate->gameObject().GetComponent<ObjectBehaviour>();
      ASSERT_NE(b, nullptr);
      EXPECT_TRUE(b->ChooseDoor);
      EXPECT_EQ(b->itemType, ItemType::Door);
      choosing.insert(b->point);
    }
    // The points may only be -1 and 1, and both must occur, so each way can be chosen at the first
    // gates.
    EXPECT_EQ(choosing, (std::set<int>{-1, 1}));
    for (int g = 1; g < doors.childCount(); ++g)
      for (const Transform* gate : doors.GetChild(g).children()) {
        auto* b = gate->gameObject().GetComponent<ObjectBehaviour>();
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->ChooseDoor);
        EXPECT_EQ(std::abs(b->point), 10);
        EXPECT_NE(gate->Find("DoorImage"), nullptr);
      }

    // Finishes: the measured piece with a mesh, and ten boards named by their multipliers.
    for (const char* finish : {"FlyGO", "SwimGO"}) {
      const Transform& go = At(root, finish);
      // Both finishes are stored switched off and ActiveEnd turns on the one for the chosen way.
      // The lookup above therefore has to reach inactive objects.
      EXPECT_FALSE(go.gameObject().activeSelf()) << finish;
      ASSERT_GE(go.childCount(), 2);
      // The mesh sits one level below the finish's first child, the piece whose size the finale's
      // distances are measured from.
      EXPECT_NE(go.GetChild(0).GetChild(0).gameObject().GetComponent<Platform::MeshRenderer>(),
                nullptr);
      const Transform& row = At(go, std::string(finish) == "FlyGO" ? "FlyMul" : "SwimMul");
      // Child 0 is the part that is no board, followed by ten boards, so a board's child index
      // equals its multiplier. RequireBoards in SceneManager relies on the same order when it asks
      // for at least two children.
      ASSERT_EQ(row.childCount(), 11);
      // Without a collider this part cannot be hit by the finale's ray casts, so it is never
      // mistaken for a board.
      EXPECT_EQ(row.GetChild(0).gameObject().GetComponent<Platform::Collider>(), nullptr);
      for (int m = 1; m <= 10; ++m) {
        const GameObject& board = row.GetChild(m).gameObject();
        EXPECT_EQ(Multiplier(board), m);
        EXPECT_NE(board.GetComponent<Platform::MeshRenderer>(), nullptr);
        auto* box = board.GetComponent<Platform::BoxCollider>();
        ASSERT_NE(box, nullptr);
        // Boards must be solid, unlike the water below, which has to be a trigger.
        EXPECT_FALSE(box->isTrigger());
      }
    }
    const glm::vec3 a = At(root, "FlyGO/FlyMul").GetChild(1).position();
    const glm::vec3 b = At(root, "FlyGO/FlyMul").GetChild(2).position();
    // Kept in tenths of a unit: a gap of 4.04 is stored as 40 and one of 4.06 as 41, so tiny
    // differences from rounding do not pass for variety.
    spacings.insert(static_cast<int>(std::round(glm::distance(a, b) * 10)));

    const GameObject& water = At(root, "SwimGO/Water").gameObject();
    EXPECT_EQ(water.tag(), "Water");
    ASSERT_NE(water.GetComponent<Platform::BoxCollider>(), nullptr);
    EXPECT_TRUE(water.GetComponent<Platform::BoxCollider>()->isTrigger());

    const GameObject& door = At(root, "FinishDoor").gameObject();
    ASSERT_NE(door.GetComponent<Behaviour::DoorBehaviour>(), nullptr);
    auto* animator = door.GetComponent<Platform::Animator>();
    ASSERT_NE(animator, nullptr);
    // Asserted rather than expected, because the next line reads through the controller.
    ASSERT_NE(animator->controller(), nullptr);
    EXPECT_GE(animator->controller()->FindParameter("Open"), 0);
  }
  EXPECT_EQ(lengths.size(), std::size(kLevels)) << "levels of the same length";
  // Four different gaps among the five levels are enough, so one pair of levels may share a
  // spacing.
  EXPECT_GE(spacings.size(), 4u) << "board spacings hardly differ";
}

// The arch past the fly row stands across it, a post either side of the boards, whichever
// way the finish runs: not a post standing in the row.
TEST_F(LevelAssetsTest, TheFlyRowsArchStandsAcrossTheRow) {
  for (const char* path : kLevels) {
    SCOPED_TRACE(path);
    const Transform& row = At(Prefab(path).transform(), "FlyGO/FlyMul");
    const glm::vec3 first = row.GetChild(1).position(), last = row.GetChild(10).position();
    // Height is dropped, so only the row's direction on the ground counts. Turning it by a right
    // angle gives the axis across the row: a row along +z yields +x, a row along +x yields -z.
    const glm::vec3 along = glm::normalize(glm::vec3(last.x - first.x, 0, last.z - first.z));
    const glm::vec3 across(along.z, 0, -along.x);
    // Signed distance from the line of the row, measured from the first board; the sign tells the
    // side.
    const float l = glm::dot(At(row, "Frame/PostL").position() - first, across);
    const float r = glm::dot(At(row, "Frame/PostR").position() - first, across);
    EXPECT_GT(std::abs(l), 3.0f);
    EXPECT_GT(std::abs(r), 3.0f);
    // Opposite signs mean opposite sides: posts at -4 and 4 give -16 and pass, posts at 4 and 5
    // give 20 and fail although both are far enough out.
    EXPECT_LT(l * r, 0.0f) << "both posts on one side of the row";
  }
}

TEST_F(LevelAssetsTest, PickupsCoinAndGatesAreWhatTheRulesExpect) {
  int signs = 0;
  for (const char* path : {"World/ItemFly", "World/ItemSwim"}) {
    SCOPED_TRACE(path);
    GameObject& item = Prefab(path);
    auto* b = item.GetComponent<ObjectBehaviour>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->itemType, ItemType::Item);
    EXPECT_NE(std::abs(b->point), 10);  // 10 is read as a gate's value
    // Zero would push to neither way, and the sum below would count it as a negative pickup.
    EXPECT_NE(b->point, 0);
    signs += b->point > 0 ? 1 : -1;
    ASSERT_GE(b->Items.size(), 3u);
    for (std::size_t i = 0; i < b->Items.size(); ++i) {
      ASSERT_NE(b->Items[i].get(), nullptr);
      // The entries are the looks of the stages. Only the first may be active in the asset, so a
      // fresh copy shows a single look.
      EXPECT_EQ(b->Items[i]->activeSelf(), i == 0);
    }
    ASSERT_NE(b->FX.get(), nullptr);
    auto* trigger = item.GetComponent<Platform::SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
  }
  // The loop adds 1 for a positive point and -1 for any other, so two pickups sum to 0 only when
  // their signs differ. The next check settles which is which: ItemFly is positive, hence ItemSwim
  // negative.
  EXPECT_EQ(signs, 0) << "one pickup must push to each way";
  EXPECT_GT(Prefab("World/ItemFly").GetComponent<ObjectBehaviour>()->point, 0);

  GameObject& coin = Prefab("World/Coin");
  ASSERT_NE(coin.GetComponent<ObjectBehaviour>(), nullptr);
  EXPECT_EQ(coin.GetComponent<ObjectBehaviour>()->itemType, ItemType::Coin);
  EXPECT_TRUE(coin.GetComponent<Platform::SphereCollider>()->isTrigger());

  GameObject& gate = Prefab("World/Gate");
  auto* g = gate.GetComponent<ObjectBehaviour>();
  ASSERT_NE(g, nullptr);
  // The prefab carries +10; gates placed in the levels may hold either sign, as the template test
  // allows.
  EXPECT_EQ(g->point, 10);
  EXPECT_FALSE(g->BirdGroup.empty());
  EXPECT_FALSE(g->FishGroup.empty());
  const Transform& images = At(gate.transform(), "DoorImage");
  std::set<std::string> names;
  for (const Transform* image : images.children()) {
    names.insert(image->gameObject().name());
    // Each shows its stage as world-space text.
    auto* value = image->gameObject().GetComponent<Platform::TextMesh>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), image->gameObject().name());
    ASSERT_NE(value->sharedMaterial(), nullptr);
    EXPECT_EQ(value->sharedMaterial()->shader(), "Sign");
  }
  // Three steps each way and no image for 0. The comparison is exact, so a missing name fails as
  // well as an additional one.
  EXPECT_EQ(names, (std::set<std::string>{"1", "2", "3", "-1", "-2", "-3"}));
  EXPECT_TRUE(gate.GetComponent<Platform::BoxCollider>()->isTrigger());
}

// The way doors say which way they take: a wing or a fin drawn as a sign, and the way's name.
TEST_F(LevelAssetsTest, TheWayDoorsCarryTheirSigns) {
  const std::pair<const char*, const char*> doors[] = {{"World/ChooseFly", "FLY"},
                                                       {"World/ChooseSwim", "SWIM"}};
  for (const auto& [prefab, word] : doors) {
    GameObject& door = Prefab(prefab);
    auto* icon =
        At(door.transform(), "Sign/Icon").gameObject().GetComponent<Platform::MeshRenderer>();
    // Stops here on a missing icon, since the following lines read its material.
    ASSERT_NE(icon, nullptr) << prefab;
    ASSERT_NE(icon->sharedMaterial(), nullptr);
    EXPECT_EQ(icon->sharedMaterial()->shader(), "Sign");
    // Only the presence of a picture is checked, not which one it is; the word below is what tells
    // two swapped prefabs apart.
    EXPECT_NE(icon->sharedMaterial()->GetTexture("_MainTex"), nullptr) << prefab;
    auto* text = At(door.transform(), "Sign/Word").gameObject().GetComponent<Platform::TextMesh>();
    ASSERT_NE(text, nullptr) << prefab;
    EXPECT_EQ(text->text(), word);
  }
}

// The property reads count on GetColor and GetFloat throwing for a name the material lacks, so a
// renamed property shows up here instead of in play.
TEST_F(LevelAssetsTest, EnvironmentLooksCarryTheirProperties) {
  for (const char* path : {"Materials/SkyFly", "Materials/SkySwim", "Materials/Sky"}) {
    auto m = assets().Load<Platform::Material>(path);
    ASSERT_NE(m, nullptr) << path;
    EXPECT_EQ(m->shader(), "Sky");
    for (const char* c :
         {"_SkyColor", "_EquatorColor", "_GroundColor", "_CloudsLightColor", "_CloudsShadowColor"})
      EXPECT_NO_THROW(m->GetColor(c)) << path << " " << c;
    for (const char* f :
         {"_EquatorHeight", "_EquatorSmoothness", "_EnablePatternOverlay", "_EnableSun"})
      EXPECT_NO_THROW(m->GetFloat(f)) << path << " " << f;
  }
  // The two ways must differ in the sky colour itself. Both materials can be dereferenced because
  // the loop above has already stopped the test if either failed to load.
  EXPECT_NE(assets().Load<Platform::Material>("Materials/SkyFly")->GetColor("_SkyColor"),
            assets().Load<Platform::Material>("Materials/SkySwim")->GetColor("_SkyColor"));
  for (const char* path : {"Materials/RoadNormal", "Materials/RoadWater", "Materials/Road"}) {
    auto m = assets().Load<Platform::Material>(path);
    ASSERT_NE(m, nullptr) << path;
    EXPECT_EQ(m->shader(), "Road");
    EXPECT_NE(m->GetTexture("_MainTex"), nullptr) << path;
    EXPECT_NO_THROW(m->GetColor("_Color"));
    EXPECT_NO_THROW(m->GetColor("_RimColor"));
  }
  // The same rule for the road: a change of way has to swap the main texture, not just a tint.
  EXPECT_NE(assets().Load<Platform::Material>("Materials/RoadNormal")->GetTexture("_MainTex"),
            assets().Load<Platform::Material>("Materials/RoadWater")->GetTexture("_MainTex"));
}

// Adds a key-value store in a temporary directory, so that values saved by another test or by a
// real game do not influence the scene that is loaded.
class MainSceneTest : public LevelAssetsTest {
 protected:
  void SetUp() override {
    LevelAssetsTest::SetUp();
    // The shared store has to be open before a test loads the scene, whose managers are created
    // during that load.
    Platform::KeyValueStore::OpenShared(store.path() / Platform::KeyValueStore::kFileName);
  }
  void TearDown() override {
    LevelAssetsTest::TearDown();
    // Closed after the engine is torn down, so objects being destroyed still find it open. The
    // directory is a member and is removed only later, with the fixture.
    Platform::KeyValueStore::CloseShared();
  }
  TempDir store;
};

TEST_F(MainSceneTest, MainSceneBuildsTheFirstLevelAndBindsTheRunner) {
  engine().LoadScene("Scenes/Main");
  // Creation order: the managers SceneManager reads, and the runner, come before it.
  std::vector<std::string> order;
  for (const GameObject* root : scene().roots()) order.push_back(root->name());
  // A name that is not found yields order.size(). A missing predecessor therefore fails the "less
  // than" checks below, because it cannot come before SceneManager.
  auto index = [&](const std::string& name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  for (const char* before :
       {"LevelManager", "EnvironmentManager", "GameManager", "RunnerPath", "MainCamera", "Canvas"})
    EXPECT_LT(index(before), index("SceneManager")) << before;
  EXPECT_LT(index("LevelManager"), index("EnvironmentManager"));
  EXPECT_LT(index("EnvironmentManager"), index("GameManager"));

  // The camera rig hides the underwater look at creation, so it is found among the roots.
  ASSERT_LT(index("PostProcessing"), static_cast<std::ptrdiff_t>(order.size()));
  EXPECT_EQ(scene().roots()[static_cast<std::size_t>(index("PostProcessing"))]->tag(),
            "PostProcessing");
  ASSERT_NE(scene().Find("Canvas"), nullptr);
  EXPECT_NE(scene().Find("Canvas")->GetComponent<Platform::RectTransform>(), nullptr);
  GameObject* runner = scene().FindWithTag("Player");
  ASSERT_NE(runner, nullptr);
  auto* body = runner->GetComponent<Platform::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->useGravity);
  auto* follower =
      runner->transform().parent()->gameObject().GetComponent<Platform::PathFollower>();
  ASSERT_NE(follower, nullptr);

  Manager::SceneManager& scenes = Manager::SceneManager::Instance();
  ASSERT_NE(scenes.scene.get(), nullptr);
  // The suffix shows that a copy is in play and not the template itself, which has to stay
  // unchanged for the next build.
  EXPECT_EQ(scenes.scene->name(), "L1(Clone)");
  // The same object, not merely an equal path: binding it is the last step of CreateScene, so this
  // also shows that the build ran to its end.
  EXPECT_EQ(follower->path(), scenes.scene->GetComponent<Platform::SplinePath>());
  ASSERT_EQ(scenes.Items.size(), 3u);
  EXPECT_EQ(scenes.Items[0]->GetComponent<ObjectBehaviour>()->itemType, ItemType::Coin);
  // The slot order BuildItem(way) depends on: slot 1 pushes towards swimming, slot 2 towards
  // flying. Swapping them in the scene would put the wrong pickup on the More anchors of both
  // ways.
  EXPECT_LT(scenes.Items[1]->GetComponent<ObjectBehaviour>()->point, 0);
  EXPECT_GT(scenes.Items[2]->GetComponent<ObjectBehaviour>()->point, 0);
  EXPECT_EQ(scenes.Water->activeSelf(), Data::Config::DefaultWay() == Way::Swim);
  EXPECT_EQ(Manager::LevelManager::Instance().Levels.size(), std::size(kLevels));
  // Every anchor received its pickup or coin; group nodes hold their anchors.
  for (const auto* points : {&scenes.MorePoints, &scenes.LessPoints, &scenes.CoinPoints})
    for (std::size_t i = 1; i < points->size(); ++i) {
      // Starts at 1 as BuildItem does. The lists were read before any copy was placed, so they
      // contain no parts of the pickups themselves.
      const Transform& entry = (*points)[i].Require();
      ASSERT_GE(entry.childCount(), 1) << entry.gameObject().name();
      // With a single child, that child must be the placed copy. Nodes with more children are
      // groups, whose own anchors appear as separate entries and are checked in their turn.
      if (entry.childCount() == 1) {
        EXPECT_NE(entry.GetChild(0).gameObject().GetComponent<ObjectBehaviour>(), nullptr)
            << entry.gameObject().name();
      }
    }
  // Runs the loaded scene briefly, so that an error thrown in the first updates fails the test
  // too.
  engine().StepFrames(2);
}

// The swim finale's ray starts at the model root, level with the runner's feet. A solid body
// reaching down to the feet leaves that ray grazing its bottom, and whether it catches the
// runner itself (and its Chazi turn swings the ray off the boards) is down to rounding.
// A start reads the level it opens on; the others are read when they are first played.
TEST_F(MainSceneTest, TheStartReadsOnlyTheLevelItOpensOnAndTheRestWhenAskedFor) {
  engine().LoadScene("Scenes/Main");
  // Loaded templates are kept in a scene of their own, so finding a name there shows that the
  // prefab has been read.
  const Platform::Scene& templates = assets().templates();
  ASSERT_NE(templates.Find("L1"), nullptr);
  for (const char* later : {"L2", "L3", "L4", "L5"})
    EXPECT_EQ(templates.Find(later), nullptr) << later << " was read at the start";

  const Manager::LevelManager& levels = Manager::LevelManager::Instance();
  // The index counts from 0, so 2 asks for the third level; the request itself is what loads it.
  const GameObject* third = levels.Template(2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->name(), "L3");
  EXPECT_EQ(templates.Find("L3"), third);
  // The same pointer again: a second request must return the kept template and not load another.
  EXPECT_EQ(levels.Template(2), third) << "read again";
  // Level numbers wrap as in SceneManager::TemplateIndex: 8 % 5 is 3, which leads to index 2.
  EXPECT_EQ(levels.TemplateOf(8), third) << "level 8 is played on the third template";
  EXPECT_THROW(levels.Template(std::size(kLevels)), std::out_of_range);
}

TEST_F(MainSceneTest, TheRunnersBodyStaysClearOfTheSwimRay) {
  engine().LoadScene("Scenes/Main");
  GameObject* runner = scene().FindWithTag("Player");
  ASSERT_NE(runner, nullptr);
  const Transform& render = runner->transform().GetChild(1);
  // Sums the local heights of the render child and the model root beneath it, giving the ray's
  // height in the runner's own space, where the collider centres are given too.
  const float rayY = render.localPosition().y + render.GetChild(0).localPosition().y;
  int solid = 0;
  for (const Platform::Collider* c : runner->GetComponents<Platform::Collider>()) {
    // Triggers are passed over; the rule concerns the solid body only.
    if (c->isTrigger()) continue;
    ++solid;
    // Starts from the centre, and each shape named below takes off its half height or radius. With
    // the ray at -0.9, a capsule of height 1.6 centred at 0 ends at -0.8 and clears it by 0.1.
    float bottom = c->center().y;
    if (const auto* capsule = dynamic_cast<const Platform::CapsuleCollider*>(c))
      bottom -= capsule->height() / 2;
    else if (const auto* sphere = dynamic_cast<const Platform::SphereCollider*>(c))
      bottom -= sphere->radius();
    else if (const auto* box = dynamic_cast<const Platform::BoxCollider*>(c))
      bottom -= box->size().y / 2;
    // A margin well above rounding error, so the result does not hang on the last digits of a
    // float.
    EXPECT_GE(bottom - rayY, 0.05f) << c->TypeName();
  }
  // Without this, a runner that had lost its solid collider would pass with nothing checked.
  EXPECT_GE(solid, 1);
}

}  // namespace
}  // namespace Quorvel::Testing

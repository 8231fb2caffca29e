/*
 * Checks the objects a runner meets: pickups, coins, gates and the finish door. ShowItem fits an
 * object to the current way and LevelChange to the growth stage; OnTriggerEnter then sends a
 * message on the bus and puts the object away, pickups and coins into the pool, gates by switching
 * off their group. Tests reach objects by their path in the built level, and Recorder keeps the
 * messages sent under one code.
 */
#include "world/object_behaviour.h"

#include <gtest/gtest.h>

#include "flow/config.h"
#include "platform/anim/animator.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "world/object_pool.h"
#include "world_fixture.h"

namespace Quorvel::Behaviour {
namespace {

using Enum::MessageType;
using Enum::Way;
using Platform::GameObject;
using Platform::ParticleSystem;

constexpr int kGetItem = static_cast<int>(MessageType::GetItem);
constexpr int kChooseWay = static_cast<int>(MessageType::ChooseWay);
constexpr int kGetCoin = static_cast<int>(MessageType::GetCoin);

class ObjectBehaviourTest : public Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadMain();
  }
  static ObjectBehaviour& Gate(std::string_view path) {
    return *At(path).gameObject().GetComponent<ObjectBehaviour>();
  }
  // A pickup fresh from the pool, placed on nothing.
  ObjectBehaviour& Pickup(const char* prefab) {
    GameObject* go = Manager::ObjectPool::Instance().CreateGameObject(*assets().LoadPrefab(prefab));
    return *go->GetComponent<ObjectBehaviour>();
  }
  // Names of the pictures that are switched on, in child order. Comparing the list with a single
  // name also proves that no second picture is showing. The gate must have a DoorImage, which the
  // choosing gate lacks.
  static std::vector<std::string> ActiveImages(const ObjectBehaviour& gate) {
    std::vector<std::string> shown;
    for (auto* image : gate.DoorImage->children())
      if (image->gameObject().activeSelf()) shown.push_back(image->gameObject().name());
    return shown;
  }
  // A runner-like body with the given tag, dropped onto `target`.
  GameObject& Body(const std::string& tag, const Platform::Transform& target) {
    GameObject& body = GameObject::Create("Probe");
    body.SetTag(tag);
    // Kinematic, so the body stays where it is put and the overlap lasts until the physics step
    // sees it.
    body.AddComponent<Platform::Rigidbody>().isKinematic = true;
    body.AddComponent<Platform::SphereCollider>().SetTrigger(true);
    body.transform().SetPosition(target.position());
    return body;
  }
};

TEST_F(ObjectBehaviourTest, PickupEffectsTakeTheColourOfAgreementWithTheWay) {
  // A positive point agrees with Fly and a negative one with Swim; 0 agrees with neither, so it
  // takes the wrong colour both times.
  struct Case {
    int point;
    Way way;
    bool right;
  };
  const Case cases[] = {{25, Way::Fly, true},   {25, Way::Swim, false}, {-20, Way::Swim, true},
                        {-20, Way::Fly, false}, {0, Way::Fly, false},   {0, Way::Swim, false}};
  ObjectBehaviour& pickup = Pickup("Prefabs/PickupB");
  auto* off = pickup.transform().Find("FX/Off")->gameObject().GetComponent<ParticleSystem>();
  const glm::vec4 untouched = off->startColor();
  for (const Case& c : cases) {
    pickup.point = c.point;
    SetWay(c.way);
    // Grey wipes out the colour of the case before, so a ShowItem that did nothing would fail. The
    // alpha of 0.25 must survive, since only red, green and blue are replaced.
    for (ParticleSystem* fx : pickup.FX->gameObject().GetComponentsInChildren<ParticleSystem>())
      fx->SetStartColor({0.5f, 0.5f, 0.5f, 0.25f});
    pickup.ShowItem();
    const glm::vec4 want = c.right ? pickup.RightColor : pickup.WrongColor;
    const auto effects = pickup.FX->gameObject().GetComponentsInChildren<ParticleSystem>();
    EXPECT_EQ(effects.size(), 3u);  // FX, Spark, Glow; the inactive one is left alone
    for (ParticleSystem* fx : effects)
      EXPECT_EQ(fx->startColor(), glm::vec4(want.r, want.g, want.b, 0.25f)) << c.point;
  }
  EXPECT_EQ(off->startColor(), untouched);
}

TEST_F(ObjectBehaviourTest, ANewPickupIsColouredForTheDefaultWayAndShowsItsFirstLook) {
  // The current way is set to the opposite of the default, so a new pickup coloured by the current
  // way would get the wrong colour here.
  SetWay(Data::Config::DefaultWay() == Way::Fly ? Way::Swim : Way::Fly);
  const ObjectBehaviour& fly = Pickup("Prefabs/PickupB");  // point 25
  const bool agrees = Data::Config::DefaultWay() == Way::Fly;
  const glm::vec4 want = agrees ? fly.RightColor : fly.WrongColor;
  EXPECT_EQ(glm::vec3(fly.FX->startColor()), glm::vec3(want));
  EXPECT_TRUE(fly.Items[0]->activeSelf());
  EXPECT_FALSE(fly.Items[1]->activeSelf());
  EXPECT_FALSE(fly.Items[2]->activeSelf());
}

TEST_F(ObjectBehaviourTest, APickupsLookFollowsTheStageUpToItsLastLook) {
  ObjectBehaviour& pickup = Pickup("Prefabs/PickupA");
  // Pairs of level and expected look. With three looks the last index is 2, so level 4 shows look
  // 2; repeating it changes nothing, and going back to 0 works too.
  const std::pair<int, int> steps[] = {{1, 1}, {4, 2}, {4, 2}, {0, 0}, {2, 2}};
  for (const auto& [level, shown] : steps) {
    pickup.LevelChange(level);
    EXPECT_EQ(pickup.curIndex, shown) << level;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pickup.Items[i]->activeSelf(), i == shown) << level;
  }
  pickup.Items.clear();
  // With no looks there is no last one to fall back on, so the call throws.
  EXPECT_THROW(pickup.LevelChange(1), std::out_of_range);
}

TEST_F(ObjectBehaviourTest, GatesShowTheSideAndStageImageOfTheWay) {
  // The side shown is the gate's sign times the way's, with Swim as minus: Minus under Swim gives
  // plus, the bird side. Level n shows picture n + 1 up to 3, so levels 2, 3 and 4 share one
  // picture; the fish side uses the same numbers with a minus.
  struct Case {
    std::string gate;
    Way way;
    bool bird;
    std::vector<std::string> images;  // for levels 0..4
  };
  const Case cases[] = {
      {"Doors/TenGroup/Plus", Way::Fly, true, {"1", "2", "3", "3", "3"}},
      {"Doors/TenGroup/Plus", Way::Swim, false, {"-1", "-2", "-3", "-3", "-3"}},
      {"Doors/TenGroup/Minus", Way::Fly, false, {"-1", "-2", "-3", "-3", "-3"}},
      {"Doors/TenGroup/Minus", Way::Swim, true, {"1", "2", "3", "3", "3"}},
  };
  for (const Case& c : cases) {
    SetWay(c.way);
    ObjectBehaviour& gate = Gate(c.gate);
    // The gate must be turned to the new way before LevelChange, which picks the picture for the
    // side on show.
    gate.ShowItem();
    EXPECT_EQ(gate.BirdGroup[0]->activeSelf(), c.bird) << c.gate;
    EXPECT_EQ(gate.FishGroup[0]->activeSelf(), !c.bird) << c.gate;
    for (int level = 0; level < 5; ++level) {
      gate.LevelChange(level);
      EXPECT_EQ(ActiveImages(gate), std::vector<std::string>{c.images[level]}) << c.gate << level;
    }
  }
}

TEST_F(ObjectBehaviourTest, ShowDoorEndsWithWhatIsInBothListsOff) {
  ObjectBehaviour& gate = Gate("Doors/TenGroup/Plus");
  // The first list is switched on and the second off. The bird object is in both, so the off list
  // has to win.
  ObjectBehaviour::ShowDoor({gate.BirdGroup[0], gate.FishGroup[0]}, {gate.BirdGroup[0]});
  EXPECT_FALSE(gate.BirdGroup[0]->activeSelf());
  EXPECT_TRUE(gate.FishGroup[0]->activeSelf());
}

TEST_F(ObjectBehaviourTest, APlayerEnteringAPickupSendsItsPointsAndParksIt) {
  Scenes().BuildItem(Way::Fly);
  Testing::Recorder items(kGetItem);
  GameObject& pickup = At("Items/More/M0").GetChild(0).gameObject();  // PickupB, 25
  // A body without the player's tag must leave the pickup alone; it goes first because the
  // player's contact removes the pickup.
  Body("Untagged", pickup.transform());
  engine().StepFrames(2);
  EXPECT_TRUE(items.msgs.empty());
  EXPECT_TRUE(pickup.activeSelf());

  Body("Player", pickup.transform());
  engine().StepFrames(2);
  ASSERT_EQ(items.msgs.size(), 1u);
  EXPECT_EQ(items.msgs[0].Data().As<int>(), 25);
  EXPECT_FALSE(pickup.activeSelf());
  // Parked objects hang under a pool child named after their prefab, and the slot in the level is
  // left empty.
  EXPECT_EQ(pickup.transform().parent(),
            Manager::ObjectPool::Instance().transform().Find("PickupB"));
  EXPECT_EQ(At("Items/More/M0").childCount(), 0);
}

TEST_F(ObjectBehaviourTest, ContactMessagesOfCoinsAndGates) {
  Scenes().BuildItem(Way::Swim);
  Testing::Recorder items(kGetItem), ways(kChooseWay), coins(kGetCoin);
  GameObject& probe = Body("Player", Level());
  auto& collider = *probe.GetComponent<Platform::SphereCollider>();

  GameObject& coin = At("Items/Coin/C0").GetChild(0).gameObject();
  // Contacts are called directly and no frame is stepped, so physics cannot add a contact of its
  // own and the probe's position does not matter.
  coin.GetComponent<ObjectBehaviour>()->OnTriggerEnter(collider);
  ASSERT_EQ(coins.msgs.size(), 1u);
  EXPECT_FALSE(coins.msgs[0].Data().HasValue());
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_EQ(coin.transform().parent(), Manager::ObjectPool::Instance().transform().Find("Coin"));

  // A +10 gate pushes along the way: -10 in the swim way, +10 in the fly way.
  const std::pair<Way, int> gates[] = {{Way::Swim, -10}, {Way::Fly, 10}};
  for (const auto& [way, sent] : gates) {
    SetWay(way);
    // The first contact switches the whole group off, so it is switched on again for the second
    // way.
    At("Doors/TenGroup").gameObject().SetActive(true);
    Gate("Doors/TenGroup/Plus").OnTriggerEnter(collider);
    ASSERT_FALSE(items.msgs.empty());
    EXPECT_EQ(items.msgs.back().Data().As<int>(), sent);
    EXPECT_FALSE(At("Doors/TenGroup").gameObject().activeSelf());
  }

  // The choosing gate sends the way as a number, -1 for Swim, under its own code. The count of
  // GetItem messages stays at the two from the gates above.
  Gate("Doors/ChooseGroup/ChooseSwim").OnTriggerEnter(collider);
  ASSERT_EQ(ways.msgs.size(), 1u);
  EXPECT_EQ(ways.msgs[0].Data().As<int>(), -1);
  EXPECT_FALSE(At("Doors/ChooseGroup").gameObject().activeSelf());
  EXPECT_EQ(items.msgs.size(), 2u);
}

TEST_F(ObjectBehaviourTest, TheChoosingGateHasNoImagesAndIsNeverRecoloured) {
  const ObjectBehaviour& choose = Gate("Doors/ChooseGroup/ChooseFly");
  EXPECT_FALSE(choose.DoorImage);
  // With no DoorImage there is nothing to pick a picture from, so building the level must leave
  // CurImage null.
  Scenes().BuildItem(Way::Fly);
  EXPECT_FALSE(choose.CurImage);
}

TEST_F(ObjectBehaviourTest, TheFinishDoorOpensOncePerLevelInstance) {
  auto& animator = *At("FinishDoor").gameObject().GetComponent<Platform::Animator>();
  const int kAfterEnd = static_cast<int>(MessageType::AfterEnd);
  Testing::Recorder after(kAfterEnd);
  auto& bus = Message::MessageManager::Instance();
  EXPECT_FALSE(animator.GetBool("Open"));
  bus.SendMsg(kAfterEnd, 40);
  EXPECT_TRUE(animator.GetBool("Open"));
  // The flag is cleared by hand so that a second opening would be seen; the door must ignore the
  // repeated message.
  animator.SetBool("Open", false);
  bus.SendMsg(kAfterEnd, 40);
  EXPECT_FALSE(animator.GetBool("Open"));
  EXPECT_EQ(after.msgs.size(), 2u);  // the other listeners still heard both
}

}  // namespace
}  // namespace Quorvel::Behaviour

#include "world/object_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/extend.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween_manager.h"
#include "platform/tween/tweens.h"
#include "support/test_engine.h"

namespace Quorvel::Manager {
namespace {

using Platform::GameObject;
using Util::Tools::Extend;

// A component whose copy cannot be made: its field list depends on the instance.
class Unclonable final : public Platform::Component {
  QUORVEL_COMPONENT(Unclonable)

 public:
  bool extra = false;
  int x = 0;
  void Fields(Platform::FieldVisitor& v) override {
    if (extra) v("x", x);
  }
};

class ObjectPoolTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    pool = &GameObject::Create("Pool").AddComponent<ObjectPool>();
  }
  GameObject& Template(const std::string& name) {
    GameObject& t = GameObject::Create(name);
    GameObject::Create("Part").transform().SetParent(&t.transform());
    return t;
  }
  std::size_t Queued(const std::string& key) const { return pool->ObjectPoolDic().at(key).size(); }

  ObjectPool* pool = nullptr;
};

TEST(ObjectPoolKeys, AnInstanceParksUnderItsNameUpToTheFirstParenthesis) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Coin", "Coin"},     {"Coin(Clone)", "Coin"}, {"Coin (3)", "Coin "},
      {"(x)", ""},          {"a(b)(c)", "a"},        {"", ""},
      {"Coin (3", "Coin "},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(ObjectPool::KeyOf(name), key) << name;
}

TEST_F(ObjectPoolTest, ACopyIsParkedUnderItsHolderAndTakenBackWithoutANewCopy) {
  GameObject& coin = Template("Coin");
  GameObject* first = pool->CreateGameObject(coin);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, &coin);
  EXPECT_EQ(first->name(), "Coin");
  EXPECT_EQ(first->transform().childCount(), 1);
  EXPECT_EQ(Queued("Coin"), 0u);

  pool->DestoryGameObject(*first);
  EXPECT_FALSE(first->activeSelf());
  Platform::Transform* holder = pool->transform().Find("Coin");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(first->transform().parent(), holder);
  EXPECT_EQ(Queued("Coin"), 1u);

  const std::size_t objects = scene().objectCount();
  GameObject* second = pool->CreateGameObject(coin);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(Queued("Coin"), 0u);
  EXPECT_EQ(scene().objectCount(), objects);

  // A second park reuses the holder.
  pool->DestoryGameObject(*second);
  EXPECT_EQ(pool->transform().childCount(), 1);
}

// Once readied, parking every copy in play finds room in the queue and under the holder, and a
// destroyed copy is no longer counted.
TEST_F(ObjectPoolTest, ReadyForPlayMakesRoomToParkEveryLiveCopy) {
  GameObject& coin = Template("Coin");
  std::vector<GameObject*> copies;
  for (int i = 0; i < 6; ++i) copies.push_back(pool->CreateGameObject(coin));
  pool->Reserve(coin, 3);  // three more, parked at once
  Extend::Destory(*copies.back(), 0);
  copies.pop_back();
  engine().StepFixed();

  pool->ReadyForPlay();
  Platform::Transform* holder = pool->transform().Find("Coin");
  ASSERT_NE(holder, nullptr);  // made before anything of the key is parked in play
  const std::size_t room = holder->children().capacity();
  const std::size_t queueRoom = pool->ObjectPoolDic().at("Coin").capacity();
  EXPECT_GE(room, 8u);
  EXPECT_GE(queueRoom, 8u);
  for (GameObject* c : copies) pool->DestoryGameObject(*c);
  EXPECT_EQ(Queued("Coin"), 8u);
  EXPECT_EQ(holder->childCount(), 8);
  EXPECT_EQ(holder->children().capacity(), room);
  EXPECT_EQ(pool->ObjectPoolDic().at("Coin").capacity(), queueRoom);
  const std::size_t objects = scene().objectCount();
  GameObject* taken = pool->CreateGameObject(coin);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->transform().parent(), holder);  // handed back where it waited
  EXPECT_EQ(scene().objectCount(), objects);
}

// A parked copy is out of play: an endless tween on one of its parts must not spin on in the
// holder, nor carry over to the level that takes the copy back.
TEST_F(ObjectPoolTest, ParkingEndsTheTweensOfTheParkedCopy) {
  GameObject& coin = Template("Coin");
  GameObject* copy = pool->CreateGameObject(coin);
  ASSERT_NE(copy, nullptr);
  Platform::Tween spin =
      Platform::Tweens::Scale(copy->transform().GetChild(0), 2.0f, 0.5f).SetLoops(-1);
  Platform::Tween elsewhere = Platform::Tweens::Scale(coin.transform(), 2.0f, 0.5f).SetLoops(-1);
  engine().StepFrames(2);
  pool->DestoryGameObject(*copy);
  EXPECT_FALSE(spin.IsActive());
  EXPECT_TRUE(elsewhere.IsActive());
  EXPECT_EQ(engine().Get<Platform::TweenManager>().activeCount(), 1u);
}

TEST_F(ObjectPoolTest, NamesWithParenthesesParkWhereTheirTemplateDoesNotLook) {
  GameObject& gem = Template("Gem");
  GameObject& numbered = Template("Gem (2)");
  pool->DestoryGameObject(numbered);
  EXPECT_EQ(Queued("Gem "), 1u);
  ASSERT_NE(pool->transform().Find("Gem "), nullptr);
  GameObject* taken = pool->CreateGameObject(gem);
  EXPECT_NE(taken, &numbered);
  EXPECT_FALSE(numbered.activeSelf());

  // A template whose name holds "(" is taken under its full name, parked under the short one.
  GameObject& odd = Template("Odd(1)");
  GameObject* a = pool->CreateGameObject(odd);
  pool->DestoryGameObject(*a);
  EXPECT_EQ(Queued("Odd"), 1u);
  GameObject* b = pool->CreateGameObject(odd);
  EXPECT_NE(b, a);
  EXPECT_EQ(Queued("Odd(1)"), 0u);
}

TEST_F(ObjectPoolTest, OnlyActiveEntriesMakeATakeCopyAndRebindTheKey) {
  GameObject& coin = Template("Coin");
  GameObject* a = pool->CreateGameObject(coin);
  GameObject* b = pool->CreateGameObject(coin);
  pool->DestoryGameObject(*a);
  pool->DestoryGameObject(*b);
  pool->ResetGameObject();
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(a->transform().parent(), pool->transform().Find("Coin"));
  EXPECT_EQ(Queued("Coin"), 2u);

  GameObject* c = pool->CreateGameObject(coin);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(Queued("Coin"), 0u);  // bound to a fresh queue: a and b are no longer tracked
}

TEST_F(ObjectPoolTest, DestoryAllSwitchesOffAndClearAllDestroysKeepingKeysAndHolders) {
  GameObject& coin = Template("Coin");
  GameObject* a = pool->CreateGameObject(coin);
  pool->DestoryGameObject(*a);
  pool->ResetGameObject();
  pool->DestoryAll();
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(Queued("Coin"), 1u);

  Platform::Ref<GameObject> ref = a;
  pool->ClearAll();
  EXPECT_EQ(Queued("Coin"), 0u);
  engine().StepFixed();
  EXPECT_FALSE(ref);
  EXPECT_NE(pool->transform().Find("Coin"), nullptr);
  EXPECT_EQ(pool->ObjectPoolDic().count("Coin"), 1u);
}

TEST_F(ObjectPoolTest, ParkingAnInstanceAlreadyQueuedQueuesItOnce) {
  GameObject& coin = Template("Coin");
  GameObject& elsewhere = GameObject::Create("Level");
  GameObject* a = pool->CreateGameObject(coin);
  pool->DestoryGameObject(*a);
  a->SetActive(true);  // switched on in place, as ResetGameObject does
  Extend::SetParent(*a, elsewhere.transform());
  pool->DestoryGameObject(*a);
  EXPECT_EQ(Queued("Coin"), 1u);
  EXPECT_FALSE(a->activeSelf()) << "the second park still switches it off";
  EXPECT_EQ(a->transform().parent(), pool->transform().Find("Coin")) << "and moves it home";

  // Handed out again, it is nobody's to switch off: DestoryAll leaves it alone.
  EXPECT_EQ(pool->CreateGameObject(coin), a);
  EXPECT_EQ(Queued("Coin"), 0u);
  pool->DestoryAll();
  EXPECT_TRUE(a->activeSelf());
  EXPECT_NE(pool->CreateGameObject(coin), a);

  // One destroyed while queued just leaves the queue; the take makes a copy.
  pool->DestoryGameObject(*a);
  scene().DestroyImmediate(*a);
  GameObject* fresh = pool->CreateGameObject(coin);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->activeSelf());
  EXPECT_EQ(Queued("Coin"), 0u);
}

TEST_F(ObjectPoolTest, ResetWithAParentHandsTheWholeQueueOver) {
  GameObject& coin = Template("Coin");
  GameObject& parent = GameObject::Create("Counter");
  GameObject* a = pool->CreateGameObject(coin);
  GameObject* b = pool->CreateGameObject(coin);
  pool->DestoryGameObject(*a);
  pool->DestoryGameObject(*b);
  pool->ResetGameObject("Coin", parent.transform());
  EXPECT_EQ(Queued("Coin"), 0u);
  EXPECT_EQ(parent.transform().childCount(), 2);
  EXPECT_TRUE(a->activeSelf() && b->activeSelf());
  EXPECT_THROW(pool->ResetGameObject("Never", parent.transform()), std::out_of_range);
}

TEST_F(ObjectPoolTest, AFailedCopyIsLoggedAndComesBackEmpty) {
  GameObject& odd = Template("Odd");
  odd.AddComponent<Unclonable>().extra = true;
  Platform::Log::Capture log;
  EXPECT_EQ(pool->CreateGameObject(odd), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, Platform::Log::Level::Error);
  // The error's full text form: its type and message, then the call stack.
  const std::string& line = log.lines()[0].plain;
  EXPECT_TRUE(line.starts_with("CreateError[Odd] => std::logic_error: CopyFields: ")) << line;
  EXPECT_NE(line.find("\n  at "), std::string::npos) << line;
  EXPECT_EQ(pool->ObjectPoolDic().count("Odd"), 0u);
}

}  // namespace
}  // namespace Quorvel::Manager

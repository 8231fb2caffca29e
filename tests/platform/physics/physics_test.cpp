#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/physics/bullet_physics.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_backend.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// Counts the contact callbacks its object receives.
class ContactRecorder final : public Component {
  QUORVEL_COMPONENT(ContactRecorder)

 public:
  int triggers = 0;
  int collisions = 0;
  std::string lastOther;
  glm::vec3 lastNormal{0.0f};
  void OnTriggerEnter(Collider& other) override {
    ++triggers;
    lastOther = other.gameObject().name();
  }
  void OnCollisionEnter(const Collision& c) override {
    ++collisions;
    lastOther = c.gameObject().name();
    lastNormal = c.normal;
  }
};

class PhysicsTest : public Testing::EngineTest {
 protected:
  PhysicsWorld& world() { return engine().Get<PhysicsWorld>(); }

  template <class Shape>
  GameObject& Make(const char* name, glm::vec3 at, bool trigger) {
    GameObject& o = GameObject::Create(name);
    o.transform().SetPosition(at);
    o.AddComponent<Shape>().SetTrigger(trigger);
    o.AddComponent<ContactRecorder>();
    return o;
  }
  GameObject& Sphere(const char* name, glm::vec3 at, bool trigger = true) {
    return Make<SphereCollider>(name, at, trigger);
  }
  // A kinematic body: moved by script only.
  GameObject& Mover(glm::vec3 at, bool trigger = false) {
    GameObject& o = Sphere("Mover", at, trigger);
    Rigidbody& body = o.AddComponent<Rigidbody>();
    body.isKinematic = true;
    return o;
  }
  static ContactRecorder& Rec(GameObject& o) { return *o.GetComponent<ContactRecorder>(); }
};

TEST_F(PhysicsTest, TriggerEnterFiresOncePerOverlapStartOnBothSides) {
  GameObject& pickup = Sphere("Pickup", {0, 0, 5});
  GameObject& mover = Mover({0, 0, 0});
  // Walk through the pickup and out again in small steps, then come back.
  for (int i = 1; i <= 100; ++i) {
    mover.transform().SetPosition({0, 0, i * 0.1f});
    engine().StepFixed();
  }
  EXPECT_EQ(Rec(pickup).triggers, 1);
  EXPECT_EQ(Rec(mover).triggers, 1);
  EXPECT_EQ(Rec(pickup).lastOther, "Mover");
  EXPECT_EQ(Rec(mover).lastOther, "Pickup");
  EXPECT_EQ(Rec(pickup).collisions, 0);

  mover.transform().SetPosition({0, 0, 5});
  engine().StepFrames(3);
  EXPECT_EQ(Rec(pickup).triggers, 2);
  EXPECT_EQ(Rec(mover).triggers, 2);
}

// Notes the frame of each entry into its trigger.
class EntryFrames final : public Component {
  QUORVEL_COMPONENT(EntryFrames)

 public:
  std::vector<int> frames;
  void OnTriggerEnter(Collider&) override { frames.push_back(Time::frameCount()); }
};

// Point to segment distance, for the frames a round pair must touch on.
float DistanceToSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
  return glm::length(p - (a + t * (b - a)));
}

// An upright capsule walked past spheres beside its middle, at its end caps and just out of
// reach: each entry comes on the first frame the shapes overlap, near misses get none.
TEST_F(PhysicsTest, CapsuleWalkingPastSpheresEntersEachOnTheFrameTheyFirstOverlap) {
  constexpr float kRadius = 0.4f, kHeight = 1.8f, kSphere = 0.5f, kStep = 0.1f;
  GameObject& runner = GameObject::Create("Runner");
  runner.transform().SetPosition({0, 0, -4});
  CapsuleCollider& capsule = runner.AddComponent<CapsuleCollider>();
  capsule.SetRadius(kRadius);
  capsule.SetHeight(kHeight);
  runner.AddComponent<Rigidbody>().isKinematic = true;
  struct Case {
    glm::vec3 at;
    EntryFrames* entries = nullptr;
  };
  // Sideways and up: beside the middle, into the end cap's rounding, past reach (the sum of
  // the radii is 0.9, the segment's half length 0.5).
  std::vector<Case> cases{{{0.0f, 0.0f, 0.15f}}, {{0.7f, 0.2f, 0.4f}},  {{0.83f, -0.4f, 0.6f}},
                          {{0.3f, 1.2f, 0.95f}}, {{0.5f, -1.1f, 1.2f}}, {{0.97f, 0.0f, 1.55f}},
                          {{0.2f, 1.5f, 1.85f}}, {{1.4f, 0.3f, 2.15f}}};
  for (Case& c : cases) {
    GameObject& o = GameObject::Create("Pickup");
    o.transform().SetPosition(c.at);
    SphereCollider& sphere = o.AddComponent<SphereCollider>();
    sphere.SetRadius(kSphere);
    sphere.SetTrigger(true);
    c.entries = &o.AddComponent<EntryFrames>();
  }
  world().OptimizeBroadphase();
  std::vector<std::vector<int>> expected(cases.size());
  for (int step = 1; step <= 80; ++step) {
    const glm::vec3 centre(0, 0, -4 + kStep * static_cast<float>(step));
    runner.transform().SetPosition(centre);
    engine().StepFixed();
    const glm::vec3 half(0, kHeight / 2 - kRadius, 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const float gap =
          DistanceToSegment(cases[i].at, centre - half, centre + half) - kRadius - kSphere;
      const glm::vec3 before = centre - glm::vec3(0, 0, kStep);
      const float gapBefore =
          DistanceToSegment(cases[i].at, before - half, before + half) - kRadius - kSphere;
      ASSERT_GT(std::abs(gap), 0.01f) << "case " << i << " step " << step << ": too close to call";
      if (gap < 0 && (step == 1 || gapBefore > 0)) expected[i].push_back(Time::frameCount());
    }
  }
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].entries->frames, expected[i]) << "case " << i;
  int touched = 0;
  for (const auto& e : expected) touched += e.empty() ? 0 : 1;
  EXPECT_EQ(touched, 5);  // the fixture holds hits and misses
}

TEST_F(PhysicsTest, StaticPairsRaiseNothing) {
  GameObject& a = Sphere("A", {0, 0, 0});
  GameObject& b = Sphere("B", {0, 0, 0.5f});
  GameObject& solid = Sphere("Solid", {0, 0.5f, 0}, false);
  engine().StepFrames(3);
  for (GameObject* o : {&a, &b, &solid}) {
    EXPECT_EQ(Rec(*o).triggers, 0) << o->name();
    EXPECT_EQ(Rec(*o).collisions, 0) << o->name();
  }
}

TEST_F(PhysicsTest, FastScriptMovedBodyRegistersInTheFrameItArrives) {
  GameObject& pickup = Sphere("Pickup", {0, 0, 50});
  GameObject& mover = Mover({0, 0, 0});
  engine().StepFixed();
  mover.transform().SetPosition({0, 0, 50.2f});  // 50 units in one frame
  engine().StepFixed();
  EXPECT_EQ(Rec(pickup).triggers, 1);
  EXPECT_EQ(Rec(mover).triggers, 1);
}

TEST_F(PhysicsTest, ChildColliderFollowsItsMovedParentAndScale) {
  GameObject& pickup = Sphere("Pickup", {0, 0, 10});
  GameObject& carrier = GameObject::Create("Carrier");
  GameObject& mover = Mover({0, 0, 0});
  mover.transform().SetParent(&carrier.transform(), false);
  engine().StepFixed();
  // Radius 0.5 + 0.5 reaches 9; with the carrier scaled 4x the mover's radius is 2.
  carrier.transform().SetPosition({0, 0, 7.5f});
  engine().StepFixed();
  EXPECT_EQ(Rec(pickup).triggers, 0);
  carrier.transform().SetLocalScale(glm::vec3(4.0f));
  engine().StepFixed();
  EXPECT_EQ(Rec(pickup).triggers, 1);
}

// A static volume re-parented below a body (itself, or an ancestor of it) belongs to that body
// from then on, so it meets other static volumes; taken out again, it is static once more.
TEST_F(PhysicsTest, AReParentedColliderFollowsTheBodyAboveIt) {
  for (const bool ancestorMoves : {false, true}) {
    SCOPED_TRACE(ancestorMoves ? "an ancestor re-parented" : "the collider's object re-parented");
    const glm::vec3 at(ancestorMoves ? 100.0f : 0.0f, 0, 0);  // the cases stay apart
    const glm::vec3 inWater = at + glm::vec3(0, 0, 20);
    GameObject& water = Sphere("Water", inWater);
    GameObject& body = GameObject::Create("Body");
    body.transform().SetPosition(at);
    body.AddComponent<Rigidbody>().useGravity = false;
    GameObject& holder = GameObject::Create("Holder");
    holder.transform().SetPosition(at);
    GameObject& rig = Sphere("Rig", at);
    if (ancestorMoves) rig.transform().SetParent(&holder.transform(), true);
    engine().StepFixed();
    GameObject& moved = ancestorMoves ? holder : rig;
    moved.transform().SetParent(&body.transform(), true);

    body.transform().SetPosition(inWater);
    engine().StepFixed();
    EXPECT_EQ(Rec(rig).triggers, 1);
    EXPECT_EQ(Rec(water).triggers, 1);

    body.transform().SetPosition(at);
    engine().StepFixed();
    moved.transform().SetParent(nullptr, true);
    moved.transform().SetPosition(inWater);
    engine().StepFrames(2);
    EXPECT_EQ(Rec(rig).triggers, 1) << "two static volumes met";
  }
}

TEST_F(PhysicsTest, StaticVolumeMovedLongAfterItSettledIsStillPickedUp) {
  // Enough static volumes that the per-step check of resting ones takes several steps.
  for (int i = 0; i < 500; ++i) Sphere("Filler", {100.0f + i * 2, 0, 0});
  GameObject& gate = Sphere("Gate", {0, 0, 50});
  GameObject& mover = Mover({0, 0, 0});
  engine().StepFrames(120);                    // everything static has long settled
  gate.transform().SetPosition({0, 0, 0.3f});  // moved by script onto the mover
  engine().StepFrames(10);
  EXPECT_EQ(Rec(gate).triggers, 1);
  EXPECT_EQ(Rec(mover).triggers, 1);
}

// Two volumes on one object, the only ones resting: moving it carries both over in that step
// (not only the one the look found), and the looks left over in that step find nothing left
// to look at. Twice, as the first found may be either.
TEST_F(PhysicsTest, AllRestingVolumesWokenAtOnceByTheirMovedObject) {
  GameObject& gate = Sphere("Gate", {0, 0, 50});
  gate.AddComponent<BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
  engine().StepFrames(60);  // both have settled
  gate.transform().SetPosition({0, 0, 0.3f});
  engine().StepFixed();
  const std::optional<RaycastHit> hit = world().Raycast({0, 0, -5}, {0, 0, 1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.z, 0.2f, 0.01f);  // the solid box, where the object went
  engine().StepFrames(60);                 // and they settle again
  gate.transform().SetPosition({0, 0, 2.3f});
  engine().StepFixed();
  EXPECT_NEAR(world().Raycast({0, 0, -5}, {0, 0, 1})->point.z, 2.2f, 0.01f);
}

// Resting volumes are looked at only after a move of a transform that holds some: moved by
// their own transform or by one above it, they are found on the step the look reaches them
// (the next one while they fit in one step's looks, within a few with many resting), each of
// several moved at once, and again after they settled once more.
TEST_F(PhysicsTest, RestingVolumesAreFoundHoweverTheirObjectMoved) {
  enum class Way { Own, Parent, GrandparentScale };
  struct Case {
    Way way;
    GameObject* moved;  // what the case moves
    GameObject* gate;
    GameObject* mover;
    glm::vec3 at;
  };
  std::vector<Case> cases;
  const auto make = [&](Way way) {
    const glm::vec3 at(100.0f * static_cast<float>(cases.size() + 1), 0, 0);
    GameObject& top = GameObject::Create("Top");
    top.transform().SetPosition(at);
    GameObject& holder = GameObject::Create("Holder");
    holder.transform().SetParent(&top.transform(), false);
    GameObject& gate = Sphere("Gate", at + glm::vec3(0, 0, 25));
    gate.transform().SetParent(&holder.transform(), true);
    GameObject* moved = way == Way::Own ? &gate : way == Way::Parent ? &holder : &top;
    cases.push_back({way, moved, &gate, &Mover(at), at});
  };
  // Onto the mover (or, with `away`, back off it).
  const auto move = [](const Case& c, bool away) {
    switch (c.way) {
      case Way::Own:
        c.moved->transform().SetPosition(c.at + glm::vec3(0, 0, away ? 25.0f : 0.3f));
        break;
      case Way::Parent:
        c.moved->transform().SetLocalPosition(glm::vec3(0, 0, away ? 0.0f : -24.7f));
        break;
      case Way::GrandparentScale:  // 25 units out, scaled down to 0.3
        c.moved->transform().SetLocalScale(glm::vec3(away ? 1.0f : 0.012f));
        break;
    }
  };
  for (const Way way : {Way::Own, Way::Parent, Way::GrandparentScale}) make(way);
  for (const Way way : {Way::Own, Way::Parent, Way::GrandparentScale}) make(way);

  // Steps until every case's gate has been entered once more; -1 after `limit` steps.
  int expected = 0;
  const auto stepsToEnterAll = [&](int limit) {
    ++expected;
    for (int step = 1; step <= limit; ++step) {
      engine().StepFixed();
      if (std::all_of(cases.begin(), cases.end(),
                      [&](const Case& c) { return Rec(*c.gate).triggers == expected; }))
        return step;
    }
    return -1;
  };
  for (const int fillers : {0, 1000}) {
    SCOPED_TRACE(fillers == 0 ? "few resting" : "many resting");
    for (int i = 0; i < fillers; ++i) Sphere("Filler", {1000.0f + i * 2.0f, 0, 0});
    // Within a few rounds of looks at every resting volume (a volume woken in a round shifts
    // the others' turns).
    const int limit = fillers == 0 ? 1 : 3 * (fillers / 128 + 2);
    for (int again = 0; again < 2; ++again) {
      engine().StepFrames(120);  // everything static has settled
      for (const Case& c : cases) move(c, false);
      const int steps = stepsToEnterAll(limit);
      EXPECT_GE(steps, 1) << "a moved resting volume was not found";
      if (fillers == 0) {
        EXPECT_EQ(steps, 1);
      }
      for (const Case& c : cases) move(c, true);
    }
  }
  for (const Case& c : cases) EXPECT_EQ(Rec(*c.mover).triggers, expected);
}

TEST_F(PhysicsTest, DeactivatedCollidersLeaveTheWorldAndRejoinWithANewOverlap) {
  GameObject& pickup = Sphere("Pickup", {0, 0, 0});
  GameObject& mover = Mover({0, 0, 0.2f});
  engine().StepFixed();
  ASSERT_EQ(Rec(pickup).triggers, 1);
  const std::size_t before = world().colliderCount();

  pickup.SetActive(false);  // parked in a pool
  EXPECT_EQ(world().colliderCount(), before - 1);
  engine().StepFrames(2);
  pickup.SetActive(true);  // placed again, still overlapping
  EXPECT_EQ(world().colliderCount(), before);
  engine().StepFixed();
  EXPECT_EQ(Rec(pickup).triggers, 2);
  EXPECT_EQ(Rec(mover).triggers, 2);

  // Destroyed colliders leave too.
  scene().Destroy(pickup);
  engine().StepFixed();
  EXPECT_EQ(world().colliderCount(), before - 1);
}

// Parks itself on its first trigger entry, as a coin does.
// Volumes made ahead for a part switched off stay out of the world until it is switched on,
// and then meet what they overlap as any other.
TEST_F(PhysicsTest, VolumesMadeAheadJoinOnlyWhenTheirPartIsSwitchedOn) {
  GameObject& part = GameObject::Create("Finish");
  GameObject& board = Sphere("Board", {0, 0, 0});
  board.transform().SetParent(&part.transform());
  part.SetActive(false);
  GameObject& mover = Mover({0, 0, 0});
  engine().StepFixed();
  const std::size_t joined = world().colliderCount();

  world().MakeVolumes(part);
  engine().StepFixed();
  EXPECT_EQ(world().colliderCount(), joined);
  EXPECT_EQ(Rec(board).triggers, 0);

  part.SetActive(true);
  engine().StepFixed();
  EXPECT_EQ(world().colliderCount(), joined + 1);
  EXPECT_EQ(Rec(board).triggers, 1);
  EXPECT_EQ(Rec(mover).lastOther, "Board");
}

class ParkOnEnter final : public Component {
  QUORVEL_COMPONENT(ParkOnEnter)

 public:
  int entries = 0;
  void OnTriggerEnter(Collider&) override {
    ++entries;
    gameObject().SetActive(false);
  }
};

TEST_F(PhysicsTest, AnObjectSwitchedOffByAnEntryGetsNoMoreEntriesThatStep) {
  // A mover with a solid and a trigger collider reaches the coin with both in one step.
  GameObject& coin = GameObject::Create("Coin");
  coin.transform().SetPosition({0, 0, 2});
  coin.AddComponent<SphereCollider>().SetTrigger(true);
  ParkOnEnter& parked = coin.AddComponent<ParkOnEnter>();
  GameObject& mover = Mover({0, 0, 0});
  mover.AddComponent<BoxCollider>().SetTrigger(true);
  engine().StepFixed();
  mover.transform().SetPosition({0, 0, 2});
  engine().StepFixed();
  EXPECT_EQ(parked.entries, 1);
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_EQ(Rec(mover).triggers, 1) << "the mover hears of the coin once, never of itself";
  EXPECT_EQ(Rec(mover).lastOther, "Coin");
}

TEST_F(PhysicsTest, FallingBodyLandsOnceAndStaysOnTheBoard) {
  GameObject& board = Make<BoxCollider>("Board", {0, 0, 0}, false);
  board.GetComponent<BoxCollider>()->SetSize({4, 1, 4});  // top at y = 0.5
  GameObject& runner = Sphere("Runner", {0, 3, 0}, false);
  Rigidbody& body = runner.AddComponent<Rigidbody>();
  body.useGravity = true;

  engine().StepFrames(30);
  EXPECT_EQ(Rec(runner).collisions, 0) << "still in the air after half a second";
  EXPECT_LT(runner.transform().position().y, 3.0f - 0.5f * 9.81f * 0.25f * 0.9f);
  engine().StepFrames(90);
  EXPECT_EQ(Rec(runner).collisions, 1);
  EXPECT_EQ(Rec(board).collisions, 1);
  EXPECT_EQ(Rec(runner).lastOther, "Board");
  EXPECT_EQ(Rec(board).lastOther, "Runner");
  EXPECT_NEAR(Rec(runner).lastNormal.y, 1.0f, 1e-3f);  // from the board towards the runner
  EXPECT_NEAR(Rec(board).lastNormal.y, -1.0f, 1e-3f);
  // Resting on top: sphere radius 0.5 on a top face at 0.5.
  EXPECT_NEAR(runner.transform().position().y, 1.0f, 0.05f);
  EXPECT_NEAR(body.velocity.y, 0.0f, 0.2f);

  body.useGravity = false;  // the game switches gravity off once it lands
  body.velocity = glm::vec3(0.0f);
  engine().StepFrames(30);
  EXPECT_EQ(Rec(runner).collisions, 1) << "a resting contact is not a new one";
}

TEST_F(PhysicsTest, GravityIsConfigurableAndFrozenByTimeScaleZero) {
  GameObject& o = GameObject::Create("Falling");
  Rigidbody& body = o.AddComponent<Rigidbody>();
  world().SetGravity({0, -2, 0});
  engine().StepFrames(60);
  EXPECT_NEAR(body.velocity.y, -2.0f, 1e-4f);
  const float y = o.transform().position().y;
  EXPECT_NEAR(y, -1.0f, 0.05f);

  Time::SetTimeScale(0);
  engine().StepFrames(10);
  EXPECT_EQ(o.transform().position().y, y);
  Time::SetTimeScale(1);

  body.isKinematic = true;
  engine().StepFrames(10);
  EXPECT_EQ(o.transform().position().y, y);
}

TEST_F(PhysicsTest, RaycastReportsTheNearestSolidColliderAndIgnoresTriggers) {
  Sphere("Trigger", {0, 0, 3});                                  // in the way, but a trigger
  GameObject& near = Make<BoxCollider>("5", {0, 0, 10}, false);  // front face at 9.5
  Make<BoxCollider>("Far", {0, 0, 40}, false);
  GameObject& big = Make<SphereCollider>("Big", {0, 30, 0}, false);
  big.transform().SetLocalScale(glm::vec3(3.0f));  // radius 1.5: surface at y 28.5
  engine().StepFixed();

  std::optional<RaycastHit> hit = world().Raycast({0, 0, 0}, {0, 0, 2});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->gameObject(), &near);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 9.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 9.0f)) << "out of reach";
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1})) << "nothing behind";
  hit = world().Raycast({0, 0, 0}, {0, 1, 0}, PhysicsWorld::kUnlimited);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject().name(), "Big");
  EXPECT_NEAR(hit->distance, 28.5f, 1e-2f);

  // Moved colliders are seen after the next step; deactivated ones not at all.
  near.transform().SetPosition({0, 0, 20});
  engine().StepFixed();
  EXPECT_NEAR(world().Raycast({0, 0, 0}, {0, 0, 1})->distance, 19.5f, 1e-3f);
  near.SetActive(false);
  EXPECT_EQ(world().Raycast({0, 0, 0}, {0, 0, 1})->gameObject().name(), "Far");

  EXPECT_THROW(world().Raycast({0, 0, 0}, {0, 0, 0}), std::invalid_argument);
}

TEST_F(PhysicsTest, CapsuleAndBoxShapesHaveTheirDeclaredExtent) {
  GameObject& capsule = Make<CapsuleCollider>("Capsule", {0, 0, 0}, false);
  capsule.GetComponent<CapsuleCollider>()->SetHeight(4);  // caps included: top at y 2
  GameObject& box = Make<BoxCollider>("Box", {10, 0, 0}, false);
  box.GetComponent<BoxCollider>()->SetCenter({0, 1, 0});
  box.GetComponent<BoxCollider>()->SetSize({2, 2, 2});  // top at y 2 (centre 1 + 1)
  engine().StepFixed();
  EXPECT_NEAR(world().Raycast({0, 10, 0}, {0, -1, 0})->distance, 8.0f, 1e-3f);
  EXPECT_NEAR(world().Raycast({10, 10, 0}, {0, -1, 0})->distance, 8.0f, 1e-3f);
}

// A level is built within one frame: its volumes are made, resized, moved and some parked again
// before the world steps. They are found as they ended up, whether or not the broadphase was
// told the level is built.
TEST_F(PhysicsTest, VolumesOfALevelBuiltInOneFrameAreFoundAsTheyEndedUp) {
  for (const bool optimized : {false, true}) {
    SCOPED_TRACE(optimized ? "broadphase told the level is built" : "not told");
    const float x = optimized ? 100.0f : 0.0f;  // the cases stay apart
    std::vector<GameObject*> boards;
    for (int i = 0; i < 200; ++i) {
      GameObject& board = Make<BoxCollider>("Board", {x + (i % 5) * 2.0f, 0, i / 5 * 3.0f}, false);
      board.GetComponent<BoxCollider>()->SetSize({1, 1, 1});
      board.GetComponent<BoxCollider>()->SetCenter({0, 0.5f, 0});  // top at y 1
      boards.push_back(&board);
    }
    boards[8]->transform().SetPosition({x + 6.0f, 5, 3});  // lifted: top at y 6
    boards[12]->SetActive(false);                          // parked again at once
    GameObject& coin = Sphere("Coin", {x + 4.0f, 10, 3});
    coin.GetComponent<SphereCollider>()->SetRadius(2.0f);
    if (optimized) world().OptimizeBroadphase();

    const auto down = [&](float bx, float bz) {
      return world().Raycast({x + bx, 20, bz}, {0, -1, 0});
    };
    // Ray casts see volumes as enabled (and resized) until a step carries their moves over.
    ASSERT_TRUE(down(6, 3));
    EXPECT_EQ(&down(6, 3)->gameObject(), boards[8]);
    EXPECT_NEAR(down(6, 3)->distance, 19.0f, 1e-3f);
    EXPECT_FALSE(down(4, 6)) << "the parked board is not in the world";

    GameObject& mover = Mover({x + 4.0f, 12.2f, 3});  // within reach of the resized coin only
    engine().StepFixed();
    EXPECT_EQ(Rec(coin).triggers, 1);
    EXPECT_EQ(Rec(mover).triggers, 1);
    EXPECT_NEAR(down(6, 3)->distance, 14.0f, 1e-3f);
    EXPECT_NEAR(down(0, 0)->distance, 19.0f, 1e-3f);
    // Every board, at rest from the start, is picked up when moved by script much later.
    engine().StepFrames(120);
    boards[150]->transform().SetPosition(mover.transform().position());
    engine().StepFrames(10);
    EXPECT_EQ(Rec(mover).collisions, 1);
    EXPECT_EQ(Rec(mover).lastOther, "Board");
  }
}

// The back end lists contacts by the order their volumes were put into the world, however the
// broadphase arranged them: a falling body pushed out of several boards at once is moved the
// same way whatever the shape of the tree.
TEST_F(PhysicsTest, ContactsAreListedInTheOrderTheirVolumesWereInserted) {
  for (const bool optimized : {false, true}) {
    SCOPED_TRACE(optimized ? "broadphase rebuilt" : "as inserted");
    // Switched off: the objects only name the volumes of a back end of the test's own.
    std::vector<GameObject*> owners;
    for (int i = 0; i < 24; ++i) {
      owners.push_back(&GameObject::Create("Board"));
      owners.back()->SetActive(false);
    }
    GameObject& runner = GameObject::Create("Runner");
    runner.SetActive(false);
    std::unique_ptr<PhysicsBackend> physics = MakeBulletPhysics();
    std::vector<std::unique_ptr<PhysicsVolume>> volumes;
    std::vector<Collider*> inserted;
    // Boards along a line, inserted from both ends towards the middle.
    for (int k = 0; k < 24; ++k) {
      const int i = k % 2 ? 23 - k / 2 : k / 2;
      Collider& c = owners[i]->AddComponent<BoxCollider>();
      volumes.push_back(physics->MakeVolume(c));
      const ColliderShape box{.kind = ColliderShape::Kind::Box, .size = {1, 1, 1}};
      physics->Insert(*volumes.back(), {.shape = box, .position = {i * 0.5f, 0, 0}}, {});
      inserted.push_back(&c);
    }
    if (optimized) physics->OptimizeBroadphase();
    physics->FindContacts();
    Collider& capsule = runner.AddComponent<CapsuleCollider>();
    auto body = physics->MakeVolume(capsule);
    const ColliderShape long_{.kind = ColliderShape::Kind::Capsule, .radius = 0.6f, .height = 14};
    physics->Insert(*body,
                    {.shape = long_,
                     .position = {5.75f, 1.0f, 0},
                     .rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))},
                    {.body = 1});
    physics->FindContacts();

    std::vector<Collider*> listed;
    for (const VolumeContact& c : physics->contacts()) {
      EXPECT_EQ(c.b, &capsule);
      listed.push_back(c.a);
    }
    ASSERT_EQ(listed.size(), inserted.size());
    EXPECT_EQ(listed, inserted);

    physics->Remove(*body);
    for (auto& v : volumes) physics->Remove(*v);
  }
}

// Sphere and capsule pairs with a trigger are measured without Bullet's convex test; solid
// pairs still take it. The same pair placed alike must come out the same either way: touching
// or not, as deep, at the same point, facing the same way, with the sides in the same order.
TEST_F(PhysicsTest, ARoundTriggerPairTouchesAsTheSamePairDoesSolid) {
  GameObject& still = GameObject::Create("Still");
  GameObject& moving = GameObject::Create("Moving");
  still.SetActive(false);  // the objects only name the volumes of the test's own back ends
  moving.SetActive(false);
  Collider& pickup = still.AddComponent<SphereCollider>();
  Collider& runner = moving.AddComponent<CapsuleCollider>();
  const ColliderShape sphere{.kind = ColliderShape::Kind::Sphere, .radius = 0.5f};
  const ColliderShape capsule{.kind = ColliderShape::Kind::Capsule, .radius = 0.4f, .height = 1.8f};
  const glm::quat tilted = glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 0, 1)));
  struct Case {
    const char* what;
    ColliderShape movingShape;
    glm::quat turn;
    glm::vec3 at;  // of the moving volume; the still sphere is at the origin
  };
  // The capsule's core is the segment of half length 0.5 along its up axis; the sum of the
  // radii is 0.9 with the sphere, 1.0 for two spheres.
  const Case cases[] = {
      {"beside the middle, deep", capsule, {1, 0, 0, 0}, {0.3f, 0.1f, 0.2f}},
      {"beside the middle, shallow", capsule, {1, 0, 0, 0}, {0.89f, 0.2f, 0}},
      {"just clear of it", capsule, {1, 0, 0, 0}, {0.905f, -0.3f, 0}},
      {"under the end cap", capsule, {1, 0, 0, 0}, {0.1f, 1.35f, 0.05f}},
      {"tilted, touching", capsule, tilted, {0.6f, 0.5f, -0.2f}},
      {"tilted, far", capsule, tilted, {1.5f, 0.9f, 0.6f}},
      {"two spheres, overlapping", sphere, {1, 0, 0, 0}, {0.6f, 0.3f, 0.5f}},
      {"two spheres, apart", sphere, {1, 0, 0, 0}, {1.2f, 0, 0}},
  };
  const auto contactOf = [&](const Case& c, bool trigger, bool stillFirst) {
    std::unique_ptr<PhysicsBackend> physics = MakeBulletPhysics();
    auto a = physics->MakeVolume(pickup), b = physics->MakeVolume(runner);
    const auto insertStill = [&] { physics->Insert(*a, {.shape = sphere}, {.trigger = trigger}); };
    const auto insertMoving = [&] {
      physics->Insert(*b, {.shape = c.movingShape, .position = c.at, .rotation = c.turn},
                      {.body = 1});
    };
    if (stillFirst) insertStill();
    insertMoving();
    if (!stillFirst) insertStill();
    physics->FindContacts();
    physics->FindContacts();  // a second look, as a pair's manifold persists over steps
    std::optional<VolumeContact> found;
    for (const VolumeContact& v : physics->contacts())
      if (v.distance < 0.001f) found = v;  // touching, as the world counts it
    physics->Remove(*b);
    physics->Remove(*a);
    return found;
  };
  int touching = 0;
  for (const Case& c : cases)
    for (const bool stillFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (stillFirst ? ", still one first" : ", moving one first"));
      const std::optional<VolumeContact> solid = contactOf(c, false, stillFirst);
      const std::optional<VolumeContact> trigger = contactOf(c, true, stillFirst);
      ASSERT_EQ(trigger.has_value(), solid.has_value());
      if (!solid) continue;
      ++touching;
      EXPECT_EQ(trigger->a, solid->a);
      EXPECT_EQ(trigger->b, solid->b);
      EXPECT_NEAR(trigger->distance, solid->distance, 1e-4f);
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(trigger->pointOnB[axis], solid->pointOnB[axis], 1e-3f) << "axis " << axis;
        EXPECT_NEAR(trigger->normalOnB[axis], solid->normalOnB[axis], 1e-3f) << "axis " << axis;
      }
    }
  EXPECT_EQ(touching, 2 * 5);  // the table holds touching pairs and pairs apart
}

}  // namespace
}  // namespace Quorvel::Platform

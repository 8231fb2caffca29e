/*
 * Checks the order and the moment in which components get their create, enable, start, update,
 * disable and destroy steps, and how destroying, unloading, looking up and cloning objects fit in
 * with them. Probe components write each step they receive to one shared journal as "label:step",
 * and the tests compare it after stepping the engine by hand. Switching something on or off is
 * noted during the call itself, while starts and updates need a step and destruction waits for the
 * end of one. Tests that care only about later steps clear the journal midway.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/instantiate.h"
#include "probe.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

using Platform::Log::Capture;
using Platform::Log::Level;
using ::testing::ElementsAre;

class LifecycleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The journal is shared by all tests of the process, so notes left by an earlier test have to
    // go.
    Journal().clear();
  }
  // The label is set after the component was added, so on an active object the create and enable
  // steps are still noted as "probe".
  Probe& AddProbe(GameObject& o, const std::string& label) {
    Probe& p = o.AddComponent<Probe>();
    p.label = label;
    return p;
  }
};

TEST_F(LifecycleTest, CreationAtOnceWhenActiveStartBeforeFirstUpdate) {
  GameObject& o = GameObject::Create("o");
  Probe& p = o.AddComponent<Probe>();
  // Both steps have run by the time AddComponent returns, which is why they carry the default
  // label.
  EXPECT_THAT(Journal(), ElementsAre("probe:create", "probe:enable"));
  p.label = "p";
  engine().StepFixed();
  engine().StepFixed();
  EXPECT_THAT(Journal(),
              ElementsAre("probe:create", "probe:enable", "p:start", "p:update", "p:update"));
}

TEST_F(LifecycleTest, InactiveObjectsDeferCreationToFirstActivation) {
  GameObject& parent = GameObject::Create("parent");
  parent.SetActive(false);
  GameObject& child = scene().CreateObject("child", &parent.transform());
  Probe& p = child.AddComponent<Probe>();
  p.label = "c";
  engine().StepFixed();
  EXPECT_TRUE(Journal().empty());
  EXPECT_FALSE(child.activeInHierarchy());
  // Only the parent is switched off; the child's own flag stays on, and that is what brings it
  // back along with the parent.
  EXPECT_TRUE(child.activeSelf());

  parent.SetActive(true);
  // The label was set while creation was still waiting, so here even the first step is noted as
  // "c".
  EXPECT_THAT(Journal(), ElementsAre("c:create", "c:enable"));
  engine().StepFixed();
  // Going off and on again repeats only disable and enable; create and start belong to the first
  // time.
  parent.SetActive(false);
  parent.SetActive(true);
  EXPECT_THAT(Journal(),
              ElementsAre("c:create", "c:enable", "c:start", "c:update", "c:disable", "c:enable"));
}

// Switched off before its first frame, by its object or by itself: no start while off, then
// exactly one start on the first frame it is back, however long it waited.
TEST_F(LifecycleTest, ComponentsSwitchedOffBeforeTheirFirstFrameStartOnceWhenBack) {
  for (const bool byObject : {true, false}) {
    SCOPED_TRACE(byObject ? "object deactivated" : "component disabled");
    Journal().clear();
    GameObject& o = GameObject::Create("o");
    Probe& p = AddProbe(o, "p");
    // One switch for both ways of being off, so the same sequence runs once through the object and
    // once through the component.
    auto off = [&](bool v) { byObject ? o.SetActive(!v) : p.SetEnabled(!v); };
    off(true);
    engine().StepFrames(3);
    off(false);
    off(true);  // back and off again within one frame: still not started
    engine().StepFixed();
    off(false);
    engine().StepFrames(2);
    off(true);
    off(false);
    engine().StepFixed();
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p:start"), 1);
    // Of the six steps only the last three count: two after the third switch and one after the
    // final off and on.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p:update"), 3);
    const auto start = std::find(Journal().begin(), Journal().end(), "p:start");
    // Searches only the notes before the start; getting `start` back, the end of that range, means
    // no update was found there.
    EXPECT_EQ(std::find(Journal().begin(), start, "p:update"), start) << "an update before start";
    // Each round has its own object, and the old one must be gone before the next round counts.
    scene().Destroy(o);
    engine().StepFixed();
  }
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrderAndSkipDisabled) {
  GameObject& b = GameObject::Create("b");
  GameObject& a = GameObject::Create("a");
  // Objects are made b first but components a first, so the expected order can only come from when
  // the components were created.
  AddProbe(a, "first");
  Probe& second = AddProbe(b, "second");
  AddProbe(a, "third");
  engine().StepFixed();
  Journal().clear();
  // The disable note is written by this call, before the step, and so comes first in the journal.
  second.SetEnabled(false);
  engine().StepFixed();
  EXPECT_THAT(Journal(), ElementsAre("second:disable", "first:update", "third:update"));
}

TEST_F(LifecycleTest, TypesWithoutUpdateStayOutOfTheFrame) {
  GameObject& o = GameObject::Create("o");
  o.AddComponent<QuietProbe>();
  engine().StepFrames(3);
  EXPECT_THAT(Journal(), ElementsAre("quiet:create"));
}

TEST_F(LifecycleTest, DestroyHappensAtFrameEndAndReferencesReadEmpty) {
  GameObject& parent = GameObject::Create("parent");
  GameObject& child = scene().CreateObject("child", &parent.transform());
  Probe& p = AddProbe(child, "c");
  Ref<GameObject> parentRef(parent), childRef(child);
  Ref<Probe> probeRef(p);
  engine().StepFixed();
  Journal().clear();

  scene().Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the frame ends
  // The step still updates the child once and then tears it down, as the journal below shows.
  engine().StepFixed();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probeRef);
  // A reference to something destroyed reads as null through get, but using it with the arrow
  // throws instead of following a dead pointer.
  EXPECT_EQ(probeRef.get(), nullptr);
  EXPECT_THROW(probeRef->count++, Platform::MissingReferenceError);
  // Only the parent was destroyed; the child's probe gets its disable and destroy steps because
  // the whole tree goes.
  EXPECT_THAT(Journal(), ElementsAre("c:update", "c:disable", "c:destroy"));
  EXPECT_TRUE(scene().roots().empty());
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
  GameObject& o = GameObject::Create("o");
  Ref<GameObject> ref(o);
  scene().Destroy(o, 0.5f);  // 30 frames of 1/60 s
  // After 29 steps about 0.483 s have passed, just short of the delay; the thirtieth reaches 0.5
  // s.
  engine().StepFrames(29);
  EXPECT_TRUE(ref);
  engine().StepFixed();
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  GameObject& o = GameObject::Create("o");
  Probe& p = AddProbe(o, "p");
  Ref<Probe> ref(p);
  scene().Destroy(p);
  engine().StepFixed();
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
  // A transform cannot be taken off its object, and the call is refused at once rather than at the
  // end of the frame.
  EXPECT_THROW(scene().Destroy(o.transform()), std::invalid_argument);
}

TEST_F(LifecycleTest, FailingStepIsLoggedAndTheFrameGoesOn) {
  GameObject& o = GameObject::Create("bad");
  // Added before the good probe, so it fails first and the good probe's update proves that the
  // rest of the frame still ran.
  o.AddComponent<Thrower>();
  AddProbe(GameObject::Create("good"), "good");
  Capture log;
  engine().StepFixed();
  EXPECT_TRUE(log.Contains(Level::Error, "OnUpdate of Thrower on 'bad' failed: boom"));
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "good:update"), Journal().end());
}

TEST_F(LifecycleTest, UnloadKeepsObjectsMarkedToStay) {
  GameObject& kept = GameObject::Create("kept");
  GameObject& child = scene().CreateObject("child", &kept.transform());
  GameObject& gone = GameObject::Create("gone");
  Ref<GameObject> keptRef(kept), goneRef(gone);
  scene().KeepAlive(child);  // marks the root above it
  // No step follows: unlike Destroy, unloading has emptied the references by the time it returns.
  scene().UnloadAll();
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(goneRef);
}

TEST_F(LifecycleTest, LookupsSeeActiveObjectsOnly) {
  GameObject& a = GameObject::Create("a");
  a.SetTag("Player");
  GameObject& b = scene().CreateObject("b", &a.transform());
  b.SetTag("Player");
  GameObject& hidden = GameObject::Create("hidden");
  hidden.SetTag("Player");
  hidden.SetActive(false);
  EXPECT_EQ(scene().FindWithTag("Player"), &a);
  EXPECT_EQ(scene().FindObjectsWithTag("Player").size(), 2u);
  // A bare name is found at any depth, here below a, while the form with a slash names the path
  // from the root.
  EXPECT_EQ(scene().Find("b"), &b);
  EXPECT_EQ(scene().Find("a/b"), &b);
  EXPECT_EQ(scene().Find("hidden"), nullptr);
  // Switching a off hides b as well, though b's own flag is still on, so no tagged object is left
  // to find.
  a.SetActive(false);
  EXPECT_EQ(scene().FindWithTag("Player"), nullptr);
}

TEST_F(LifecycleTest, ComponentsInChildrenSelfFirstThenDepthFirst) {
  GameObject& root = GameObject::Create("root");
  GameObject& a = scene().CreateObject("a", &root.transform());
  GameObject& a1 = scene().CreateObject("a1", &a.transform());
  GameObject& b = scene().CreateObject("b", &root.transform());
  // Probes are added in the reverse of the expected order, so a result sorted by creation would
  // fail.
  for (GameObject* o : {&b, &a1, &a, &root}) AddProbe(*o, o->name());
  auto labels = [](const std::vector<Probe*>& probes) {
    std::vector<std::string> out;
    for (Probe* p : probes) out.push_back(p->label);
    return out;
  };
  EXPECT_THAT(labels(root.GetComponentsInChildren<Probe>()), ElementsAre("root", "a", "a1", "b"));
  // Takes a1 out along with a, since it is the state in the hierarchy that counts.
  a.SetActive(false);
  EXPECT_THAT(labels(root.GetComponentsInChildren<Probe>()), ElementsAre("root", "b"));
  EXPECT_THAT(labels(root.GetComponentsInChildren<Probe>(true)),
              ElementsAre("root", "a", "a1", "b"));
  // The search starts at the object itself, and it finds the probe although a1 is inactive through
  // its parent.
  EXPECT_EQ(a1.GetComponentInParent<Probe>()->label, "a1");
}

TEST_F(LifecycleTest, InstantiateClonesRemapsInsideReferencesAndKeepsOutsideOnes) {
  GameObject& outside = GameObject::Create("outside");
  GameObject& original = GameObject::Create("Coin");
  GameObject& part = scene().CreateObject("part", &original.transform());
  Probe& p = AddProbe(original, "orig");
  p.count = 7;
  // One target lies inside the copied tree and the next outside it, and the list mixes both kinds;
  // the clone must tell them apart.
  p.target = &part;
  p.targetTransform = &outside.transform();
  p.list = {Ref<GameObject>(original), Ref<GameObject>(outside)};
  part.SetActive(false);
  original.transform().SetPosition({1, 2, 3});

  Journal().clear();
  GameObject& clone = Platform::Instantiate(original);
  EXPECT_EQ(clone.name(), "Coin(Clone)");
  // The notes say "orig", so the fields were copied before the creation steps ran.
  EXPECT_THAT(Journal(), ElementsAre("orig:create", "orig:enable"));  // before it returns
  auto* cp = clone.GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->count, 7);
  // The clone points to its own child and no longer to the original's part.
  EXPECT_EQ(cp->target.get(), &clone.transform().GetChild(0).gameObject());
  EXPECT_EQ(cp->targetTransform.get(), &outside.transform());
  EXPECT_EQ(cp->list[0].get(), &clone);
  EXPECT_EQ(cp->list[1].get(), &outside);
  EXPECT_FALSE(clone.transform().GetChild(0).gameObject().activeSelf());
  EXPECT_EQ(clone.transform().position(), glm::vec3(1, 2, 3));
}

TEST_F(LifecycleTest, InstantiateSkipsCreationOfObjectsInactiveAtTheirTurn) {
  // The root's creation step switches the child off: the child's step must wait.
  GameObject& original = GameObject::Create("o");
  // Built while inactive, because Hider reaches for its first child on creation and that child
  // does not exist yet.
  original.SetActive(false);
  original.AddComponent<Hider>();
  GameObject& child = scene().CreateObject("child", &original.transform());
  AddProbe(child, "child");
  original.SetActive(true);
  EXPECT_TRUE(Journal().empty());
  // Gives the clone a source whose child is switched on, so only the clone's own Hider can keep
  // the child's probe from being created.
  original.transform().GetChild(0).gameObject().SetActive(true);
  Journal().clear();
  Platform::Instantiate(original);
  EXPECT_TRUE(Journal().empty());
}

TEST_F(LifecycleTest, GizmoPassVisitsActiveEnabledComponents) {
  GameObject& shown = GameObject::Create("shown");
  shown.transform().SetPosition({1, 2, 3});
  shown.AddComponent<GizmoProbe>();
  GameObject& hidden = GameObject::Create("hidden");
  hidden.AddComponent<GizmoProbe>();
  hidden.SetActive(false);
  GameObject::Create("off").AddComponent<GizmoProbe>().SetEnabled(false);
  Platform::Gizmos gizmos;
  scene().DrawGizmos(gizmos);
  // Of the three probes, one sits on an inactive object and one is disabled itself, so just one
  // sphere is left.
  ASSERT_EQ(gizmos.items().size(), 1u);
  EXPECT_EQ(gizmos.items()[0].a, glm::vec3(1, 2, 3));
}

}  // namespace
}  // namespace Quorvel::Testing

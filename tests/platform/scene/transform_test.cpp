/*
 * Checks the conversion between Euler angles and quaternions, and how transforms place objects in
 * a hierarchy: world against local placement, changing parents, finding children and sibling
 * order. The hierarchy tests work on a bare scene with no engine and no steps, so a setter's
 * effect must show in the very next read. Results are compared within a small tolerance, except
 * where two ways of setting a placement must agree to the last bit.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/scene/euler.h"
#include "platform/scene/scene.h"

namespace Quorvel::Platform {
namespace {

// The tolerance is absolute and holds for each component on its own; the message prints both
// vectors, since the comparison itself yields only true or false.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
      << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << "," << b.y << "," << b.z
      << ")";
}

TEST(Euler, AppliesZThenXThenY) {
  // 90 about z turns right into up; then 90 about x turns up into forward; then 90 about y
  // turns forward into right.
  const glm::quat q = EulerToQuat({90, 90, 90});
  ExpectNear(q * glm::vec3(1, 0, 0), glm::vec3(1, 0, 0));
  ExpectNear(EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
  ExpectNear(EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
}

TEST(Euler, RoundTripsIncludingGimbalLock) {
  const glm::vec3 cases[] = {{10, 20, 30}, {350, 45, 5}, {0, 270, 0}, {90, 30, 0}, {45, 0, 300}};
  for (const glm::vec3& e : cases) {
    const glm::quat q = EulerToQuat(e);
    const glm::quat back = EulerToQuat(QuatToEuler(q));
    // A quaternion and its negative are the same turn, so the dot product may be 1 or -1. The
    // angles are not compared, because at x 90 different pairs of y and z describe the same turn.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  // Away from that special case the angles themselves must come back, within a looser tolerance.
  ExpectNear(QuatToEuler(EulerToQuat({10, 20, 30})), {10, 20, 30}, 1e-3f);
}

class TransformTest : public ::testing::Test {
 protected:
  Scene scene;
};

TEST_F(TransformTest, WorldPlacementFollowsTheParentChain) {
  GameObject& parent = scene.CreateObject("parent");
  GameObject& child = scene.CreateObject("child", &parent.transform());
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  // Scale comes first, then the turn, then the move: (0,0,1) grows to (0,0,2), turns to (2,0,0)
  // and lands at (12,0,0).
  ExpectNear(child.transform().position(), {12, 0, 0});
  ExpectNear(child.transform().forward(), {1, 0, 0});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});
  child.transform().SetPosition({10, 5, 0});
  // The way back undoes these in reverse: (10,5,0) less the parent's (10,0,0) is (0,5,0), the turn
  // about y leaves it alone, and halving gives 2.5.
  ExpectNear(child.transform().localPosition(), {0, 2.5f, 0});
  ExpectNear(parent.transform().InverseTransformPoint(child.transform().position()), {0, 2.5f, 0});
}

// Placing both at once lands exactly where placing one after the other does, under turned,
// scaled and moved parents too, and marks the transform and those below it moved.
TEST_F(TransformTest, PositionAndRotationTogetherAreTheSingleSettersBitForBit) {
  GameObject& parent = scene.CreateObject("parent");
  parent.transform().SetLocalPosition({3, -1, 7});
  parent.transform().SetLocalEulerAngles({10, 75, -20});
  // Uneven scale and a turn about all three axes make rounding depend on the order of operations,
  // which the exact comparisons below would reveal.
  parent.transform().SetLocalScale({2, 0.5f, 1.5f});
  const glm::quat turn = EulerToQuat({30, -140, 5});
  const glm::vec3 to(-4.25f, 2.5f, 9.125f);
  // The cast gives both entries of the list the same type, without which the loop would not
  // compile.
  for (Transform* above : {static_cast<Transform*>(nullptr), &parent.transform()}) {
    SCOPED_TRACE(above ? "under a parent" : "at the root");
    GameObject& one = scene.CreateObject("one", above);
    GameObject& both = scene.CreateObject("both", above);
    GameObject& below = scene.CreateObject("below", &both.transform());
    one.transform().SetPosition(to);
    one.transform().SetRotation(turn);
    (void)below.transform().position();  // its world placement cached
    // Reset after the setup, so a set flag can only come from the combined call.
    below.transform().hasChanged = false;
    both.transform().SetPositionAndRotation(to, turn);
    EXPECT_EQ(both.transform().localPosition(), one.transform().localPosition());
    EXPECT_EQ(both.transform().localRotation(), one.transform().localRotation());
    // The object below sits at the origin of `both`, so it must have moved along; a stale cached
    // placement would still give the old spot.
    EXPECT_EQ(below.transform().position(), one.transform().position());
    EXPECT_TRUE(below.transform().hasChanged);
  }
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
  GameObject& a = scene.CreateObject("a");
  GameObject& b = scene.CreateObject("b");
  a.transform().SetPosition({5, 0, 0});
  b.transform().SetPosition({1, 2, 3});
  // Keeping the world placement means the local one is worked out anew: (1,2,3) less the parent's
  // (5,0,0) is (-4,2,3).
  b.transform().SetParent(&a.transform(), true);
  ExpectNear(b.transform().position(), {1, 2, 3});
  ExpectNear(b.transform().localPosition(), {-4, 2, 3});

  GameObject& c = scene.CreateObject("c");
  c.transform().SetLocalPosition({1, 0, 0});
  // Here the local placement stays, so the object moves in the world from x 1 to x 6.
  c.transform().SetParent(&a.transform(), false);
  ExpectNear(c.transform().localPosition(), {1, 0, 0});
  ExpectNear(c.transform().position(), {6, 0, 0});
  // c is already below a, so this would close a loop in the hierarchy and is refused.
  EXPECT_THROW(a.transform().SetParent(&c.transform()), std::invalid_argument);
}

TEST_F(TransformTest, FindWalksDirectChildrenByNameIncludingInactive) {
  GameObject& root = scene.CreateObject("root");
  GameObject& a = scene.CreateObject("a", &root.transform());
  GameObject& b = scene.CreateObject("b", &a.transform());
  scene.CreateObject("b", &root.transform());  // not under a
  a.SetActive(false);
  EXPECT_EQ(root.transform().Find("a/b"), &b.transform());
  EXPECT_EQ(root.transform().Find("a"), &a.transform());
  // The b directly under the root has no children; the path is followed step by step and not
  // matched against any b.
  EXPECT_EQ(root.transform().Find("b/a"), nullptr);
  EXPECT_EQ(root.transform().Find(""), &root.transform());
  EXPECT_EQ(&root.transform().GetChild(0), &a.transform());
  // The root has two direct children, so 2 is the first index out of range; the b below a does not
  // count.
  EXPECT_THROW(root.transform().GetChild(2), std::out_of_range);
}

TEST_F(TransformTest, SiblingOrderCanBeChanged) {
  GameObject& root = scene.CreateObject("root");
  GameObject& a = scene.CreateObject("a", &root.transform());
  GameObject& b = scene.CreateObject("b", &root.transform());
  // Moving a to the end shifts b up, so the two trade indices 0 and 1.
  a.transform().SetAsLastSibling();
  EXPECT_EQ(&root.transform().GetChild(0), &b.transform());
  EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
}

}  // namespace
}  // namespace Quorvel::Platform

/*
 * Checks two cooperating components: a spline path that turns a fraction of its length into a
 * position and tangent, and a follower that carries its own object along such a path as the engine
 * steps. The path tests query the spline directly, in local and world space. The follower tests
 * bind a path first, set a place or speed, step the engine and then read the transform, which is
 * where the follower's result shows. Setters are also checked with no step in between, since they
 * must act at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/kernel/clock.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline_path.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// Compares per axis, so a failure shows which one is off. A tolerance of 0 demands equal values.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class PathTest : public Testing::EngineTest {
 protected:
  // The new object owns the component; callers only borrow the reference. The object's name
  // matters, as the test of the empty path looks for it in the error text.
  SplinePath& MakePath(std::vector<glm::vec3> points) {
    SplinePath& path = GameObject::Create("Path").AddComponent<SplinePath>();
    path.SetPoints(std::move(points));
    return path;
  }
};

TEST_F(PathTest, RelativePositionMapsLinearlyToDistanceAndClamps) {
  // Unevenly spaced points: a parametrisation by point index would put 0.5 at z = 10.
  SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 10}, {0, 0, 100}});
  EXPECT_NEAR(path.length(), 100.0f, 1e-2f);
  // Fractions are of the 100 unit length, so 0.25 lands at z = 25; those outside 0 to 1 stop at
  // the nearer end.
  const struct {
    float relative;
    float z;
  } cases[] = {{0, 0}, {0.25f, 25}, {0.5f, 50}, {1, 100}, {-0.5f, 0}, {1.5f, 100}};
  for (const auto& c : cases)
    ExpectNear(path.GetPosition(c.relative), {0, 0, c.z}, 0.05f,
               ("relative " + std::to_string(c.relative)).c_str());
  ExpectNear(path.GetTangent(0.5f), {0, 0, 1}, 1e-4f);
}

TEST_F(PathTest, CurvePassesThroughItsPointsAndFollowsTheObject) {
  // A quarter circle of radius 10 through five points.
  std::vector<glm::vec3> points;
  // Steps of 22.5 degrees, from (0, 0, 10) round to (10, 0, 0).
  for (int i = 0; i <= 4; ++i) {
    const float a = glm::half_pi<float>() * i / 4;
    points.push_back({10 * std::sin(a), 0, 10 * std::cos(a)});
  }
  SplinePath& path = MakePath(points);
  EXPECT_NEAR(path.length(), 10 * glm::half_pi<float>(), 0.01f * 10 * glm::half_pi<float>());
  for (const glm::vec3& p : points) {
    float nearest = 1e9f;
    // The curve is about 15.7 units long, so samples lie roughly 0.008 apart: fine enough that the
    // 0.02 limit tests the curve and not the sampling.
    for (int i = 0; i <= 2000; ++i)
      nearest = std::min(nearest, glm::length(path.GetLocalPosition(i / 2000.0f) - p));
    EXPECT_LT(nearest, 0.02f);
  }
  // Halfway round, the arc heads along (1, 0, -1).
  const glm::vec3 midTangent = glm::normalize(glm::vec3(1, 0, -1));
  ExpectNear(path.GetLocalPosition(0.5f), 10.0f * glm::normalize(glm::vec3(1, 0, 1)), 0.02f);
  ExpectNear(path.GetTangent(0.5f), midTangent, 0.01f);

  // Moved and turned a quarter about y: the path's +z is the world's +x.
  path.transform().SetPosition({100, 0, 0});
  // The first point, (0, 0, 10) locally, turns to (10, 0, 0) and then shifts by 100 to x = 110.
  // The tangent only turns, being a direction.
  path.transform().SetEulerAngles({0, 90, 0});
  ExpectNear(path.GetPosition(0), {110, 0, 0}, 1e-3f);
  ExpectNear(path.GetTangent(0.5f), path.transform().rotation() * midTangent, 0.01f);
}

// A follower is placed with both at once: exactly what the two calls give, on a turned path,
// at the ends, at a sample, between samples and beyond the ends.
TEST_F(PathTest, PositionAndTangentTogetherAreTheSingleCallsBitForBit) {
  SplinePath& path = MakePath({{0, 0, 0}, {0, 1, 4}, {3, 1, 9}, {3, 0, 20}});
  path.transform().SetPosition({5, 2, -1});
  path.transform().SetEulerAngles({0, 30, 10});
  for (const float relative : {-0.5f, 0.0f, 1e-6f, 0.25f, 1.0f / 3.0f, 0.5f, 0.999f, 1.0f, 2.0f}) {
    // Filled with values the path does not give, so an output left unwritten shows up as a
    // mismatch.
    glm::vec3 position{-1.0f}, tangent{-1.0f};
    path.GetPositionAndTangent(relative, position, tangent);
    EXPECT_EQ(position, path.GetPosition(relative)) << relative;
    EXPECT_EQ(tangent, path.GetTangent(relative)) << relative;
  }
  // One point gives no direction to derive; this asks only that both ways of calling agree.
  SplinePath& single = MakePath({{1, 2, 3}});
  glm::vec3 position, tangent;
  single.GetPositionAndTangent(0.5f, position, tangent);
  EXPECT_EQ(position, single.GetPosition(0.5f));
  EXPECT_EQ(tangent, single.GetTangent(0.5f));
}

TEST_F(PathTest, PathWithoutPointsIsAnErrorNamingTheObject) {
  // An empty path still answers for its length, with 0, but has no position to give and throws.
  SplinePath& path = MakePath({});
  EXPECT_EQ(path.length(), 0.0f);
  try {
    path.GetPosition(0.5f);
    FAIL() << "no throw";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("'Path'"), std::string::npos) << e.what();
  }
}

// The path is straight and 100 units long, so a relative position times 100 is the carrier's z.
class FollowerTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path = &MakePath({{0, 0, 0}, {0, 0, 40}, {0, 0, 100}});
    follower = &GameObject::Create("Follower").AddComponent<PathFollower>();
    follower->SetPath(path);
  }
  Transform& carrier() { return follower->transform(); }
  SplinePath* path = nullptr;
  PathFollower* follower = nullptr;
};

TEST_F(FollowerTest, SpeedIsWorldUnitsPerSecondOfScaledTime) {
  follower->SetRelativePosition(0.1f);
  follower->speed = 5;
  // Sixty frames make one second: 5 units from z = 10 gives 15, or 0.15. Later, 30 frames at
  // double time scale again make one scaled second, hence 0.20.
  engine().StepFrames(60);
  EXPECT_NEAR(follower->relativePosition(), 0.15f, 1e-4f);
  ExpectNear(carrier().position(), {0, 0, 15}, 0.01f);
  ExpectNear(carrier().forward(), {0, 0, 1}, 1e-4f);
  ExpectNear(carrier().up(), {0, 1, 0}, 1e-4f);

  Time::SetTimeScale(0);
  engine().StepFrames(60);
  EXPECT_NEAR(follower->relativePosition(), 0.15f, 1e-6f);
  Time::SetTimeScale(2);
  engine().StepFrames(30);
  EXPECT_NEAR(follower->relativePosition(), 0.20f, 1e-4f);
}

TEST_F(FollowerTest, StopsAtTheEndAndSettersClamp) {
  follower->SetRelativePosition(0.99f);
  // Only 1 unit is left, covered by the second frame; the remaining frames must hold the follower
  // at exactly 1.
  follower->speed = 50;
  engine().StepFrames(60);
  EXPECT_EQ(follower->relativePosition(), 1.0f);
  ExpectNear(carrier().position(), {0, 0, 100}, 1e-3f);

  follower->SetRelativePosition(-2);
  EXPECT_EQ(follower->relativePosition(), 0.0f);
  ExpectNear(carrier().position(), {0, 0, 0}, 1e-3f, "placed at once");
  follower->SetRelativePosition(7);
  EXPECT_EQ(follower->relativePosition(), 1.0f);
}

// Being set down on a path is a jump (drawn at once between steps); travelling along it is not.
TEST_F(FollowerTest, PlacingIsAJumpAndTravellingIsNot) {
  GameObject& rider = GameObject::Create("rider");
  rider.transform().SetParent(&carrier());
  // Counted on a child, so a jump of the carrier must reach the transforms below it too. Only
  // differences from this starting count are compared.
  const std::uint32_t start = rider.transform().jumps();
  follower->speed = 10;
  engine().StepFrames(5);
  EXPECT_EQ(rider.transform().jumps(), start) << "travelling";
  follower->SetRelativePosition(0.5f);
  EXPECT_EQ(rider.transform().jumps(), start + 1) << "set to a place";
  follower->SetPath(path);
  EXPECT_EQ(rider.transform().jumps(), start + 2) << "bound again";
  follower->SetPath(nullptr);
  EXPECT_EQ(rider.transform().jumps(), start + 2) << "unbound, left where it is";
}

TEST_F(FollowerTest, UnbindingLeavesTheObjectWhereItIs) {
  follower->speed = 10;
  engine().StepFrames(30);
  const glm::vec3 at = carrier().position();
  follower->SetPath(nullptr);
  // The speed is still 10, so a follower that kept travelling would move another 5 units here.
  engine().StepFrames(30);
  ExpectNear(carrier().position(), at, 0);
  carrier().SetPosition({3, 4, 5});  // moved by script from now on
  engine().StepFixed();
  ExpectNear(carrier().position(), {3, 4, 5}, 0);
}

TEST_F(FollowerTest, CarriedChildrenStayWithinTheOffsetRadius) {
  follower->SetOffsetRadius(2);
  GameObject& runner = GameObject::Create("Runner");
  runner.transform().SetParent(&carrier(), false);
  // The local x is held between -2 and 2 by the step, with the limit itself allowed; y stays as
  // set.
  const struct { float set, expected; } cases[] = {{1.5f, 1.5f}, {3, 2}, {-5, -2}, {2, 2}};
  for (const auto& c : cases) {
    runner.transform().SetLocalPosition({c.set, 0.5f, 0});
    engine().StepFixed();
    EXPECT_EQ(runner.transform().localPosition().x, c.expected) << c.set;
    EXPECT_EQ(runner.transform().localPosition().y, 0.5f);
  }
  follower->SetOffsetRadius(0.5f);  // narrowing pulls the runner in at once
  EXPECT_EQ(runner.transform().localPosition().x, 0.5f);
  follower->SetOffsetRadius(4);  // widening does not push it out
  // The clamped value replaced the old offset of 2, so there is nothing to go back to.
  engine().StepFixed();
  EXPECT_EQ(runner.transform().localPosition().x, 0.5f);
}

}  // namespace
}  // namespace Quorvel::Platform

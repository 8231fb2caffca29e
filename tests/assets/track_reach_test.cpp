// What the runner can touch on each real level, measured with the real colliders of the laid-out
// level and of the runner: nothing stands behind the start or within reach of it, and a runner
// that never steers meets no choice by itself: it touches neither way-choosing gate, never both
// gates of a pair and never a pickup of each kind at once, while every one of them can be
// touched alone from inside the steering band.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/message/message_manager.h"
#include "core/save_extend.h"
#include "flow/config.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline_path.h"
#include "platform/physics/colliders.h"
#include "platform/store/key_value_store.h"
#include "runner/slide_controller.h"
#include "support/store_backed_engine_test.h"
#include "world/object_behaviour.h"
#include "world/scene_behaviour.h"
#include "world/scene_manager.h"

namespace Quorvel::Testing {
namespace {

using Behaviour::ObjectBehaviour;
using Platform::GameObject;
using Platform::Transform;

constexpr int kLevelCount = 5;

// Half the extent of a collider along a world direction, from its world matrix.
float HalfExtent(const Platform::Collider& c, const glm::vec3& dir) {
  const glm::mat4& m = c.transform().localToWorldMatrix();
  if (const auto* box = dynamic_cast<const Platform::BoxCollider*>(&c)) {
    float h = 0;
    for (int axis = 0; axis < 3; ++axis)
      h += std::abs(glm::dot(glm::vec3(m[axis]), dir)) * box->size()[axis] * 0.5f;
    return h;
  }
  const glm::vec3 s = glm::abs(c.transform().lossyScale());
  const float scale = std::max({s.x, s.y, s.z});
  if (const auto* sphere = dynamic_cast<const Platform::SphereCollider*>(&c))
    return sphere->radius() * scale;
  if (const auto* capsule = dynamic_cast<const Platform::CapsuleCollider*>(&c))
    return capsule->radius() * scale;  // upright: its radius across and along the road
  throw std::runtime_error("no extent for the collider of " + c.gameObject().name());
}

// A collider placed along the road: its distance along the path and sideways offset from it,
// and its half extents in both directions.
struct Footprint {
  std::string name;
  bool pickup = false;
  int point = 0;
  float along = 0, alongHalf = 0, lateral = 0, lateralHalf = 0;
};

class Course {
 public:
  explicit Course(const Platform::SplinePath& path) : path_(path), length_(path.length()) {}
  float length() const { return length_; }

  Footprint Measure(const Platform::Collider& c) const {
    const glm::vec3 centre = c.transform().localToWorldMatrix() * glm::vec4(c.center(), 1.0f);
    const float t = Nearest(centre);
    glm::vec3 forward = path_.GetTangent(t);
    forward.y = 0;
    forward = glm::normalize(forward);
    const glm::vec3 right(forward.z, 0, -forward.x);
    Footprint f;
    f.name = c.gameObject().name();
    f.along = t * length_;
    f.lateral = glm::dot(centre - path_.GetPosition(t), right);
    f.alongHalf = HalfExtent(c, forward);
    f.lateralHalf = HalfExtent(c, right);
    return f;
  }

 private:
  // Relative position of the point of the path nearest to `p` on the ground plane.
  float Nearest(const glm::vec3& p) const {
    auto distance = [&](float t) {
      glm::vec3 d = path_.GetPosition(t) - p;
      d.y = 0;
      return glm::length(d);
    };
    constexpr int kSteps = 2000;
    int best = 0;
    for (int i = 1; i <= kSteps; ++i)
      if (distance(static_cast<float>(i) / kSteps) < distance(static_cast<float>(best) / kSteps))
        best = i;
    // The distance has one minimum between the neighbours of the best sample.
    float lo = std::max(0.0f, static_cast<float>(best - 1) / kSteps);
    float hi = std::min(1.0f, static_cast<float>(best + 1) / kSteps);
    for (int i = 0; i < 40; ++i) {
      const float a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
      if (distance(a) < distance(b))
        hi = b;
      else
        lo = a;
    }
    return (lo + hi) / 2;
  }

  const Platform::SplinePath& path_;
  float length_;
};

// One level as the game lays it out, with the runner at its start.
struct LaidOutLevel {
  float start = 0;        // the runner's distance along the path
  float reachAlong = 0;   // the runner's colliders: half extent along the road
  float reachAcross = 0;  // and across it
  float band = 0;         // the runner's sideways offset stays within ±band
  std::vector<Footprint> touchables;
  std::vector<std::vector<Footprint>> gateGroups;
  std::vector<bool> groupChooses;
};

class TrackReachTest : public StoreBackedEngineTest {
 protected:
  LaidOutLevel Lay(int level) {
    Util::Tools::SaveExtend::Save<int>(level, Data::Config::QRVLevel);
    RestartWith(AssetsDir());
    Message::MessageManager::Instance().Clear();
    engine().LoadScene("Scenes/Main");
    const Manager::SceneManager& scenes = Manager::SceneManager::Instance();
    if (!scenes.scene)
      throw std::runtime_error("no level built for level " + std::to_string(level));
    const Course course(*scenes.scene->GetComponent<Platform::SplinePath>());

    LaidOutLevel out;
    GameObject* runner = scene().FindWithTag("Player");
    if (!runner) throw std::runtime_error("no runner in the main scene");
    const auto& follower =
        *runner->transform().parent()->gameObject().GetComponent<Platform::PathFollower>();
    const auto& slide = *runner->GetComponent<Behaviour::SlideController>();
    out.band = std::min(slide.widthLimit, follower.offsetRadius());
    for (const Platform::Collider* c : runner->GetComponents<Platform::Collider>()) {
      const Footprint f = course.Measure(*c);
      out.start = f.along;
      out.reachAlong = std::max(out.reachAlong, f.alongHalf);
      out.reachAcross = std::max(out.reachAcross, f.lateralHalf);
    }
    auto footprint = [&](const ObjectBehaviour& item) {
      Footprint f = course.Measure(*item.gameObject().GetComponent<Platform::Collider>());
      f.pickup = item.IsPickup();
      f.point = item.point;
      return f;
    };
    for (const ObjectBehaviour* item : scenes.scene->GetComponentsInChildren<ObjectBehaviour>())
      out.touchables.push_back(footprint(*item));
    for (const Transform* group : scenes.sceneBehaviour->Doors->children()) {
      out.gateGroups.emplace_back();
      bool chooses = false;
      for (const ObjectBehaviour* gate :
           group->gameObject().GetComponentsInChildren<ObjectBehaviour>()) {
        out.gateGroups.back().push_back(footprint(*gate));
        chooses = chooses || gate->ChooseDoor;
      }
      out.groupChooses.push_back(chooses);
    }
    return out;
  }
};

// Whether a runner whose centre is `x` to the side of the path touches `f` sideways, with
// `margin` to spare.
bool Touches(const LaidOutLevel& level, const Footprint& f, float x, float margin = 0) {
  return std::abs(f.lateral - x) < f.lateralHalf + level.reachAcross - margin;
}

// Whether some offset inside the steering band touches `wanted` and clears `other`, both by
// a margin.
bool TouchableAlone(const LaidOutLevel& level, const Footprint& wanted, const Footprint& other) {
  constexpr float kMargin = 0.1f;
  constexpr int kSteps = 400;
  for (int i = 0; i <= kSteps; ++i) {
    const float x = level.band * (2.0f * static_cast<float>(i) / kSteps - 1.0f);
    if (Touches(level, wanted, x, kMargin) && !Touches(level, other, x, -kMargin)) return true;
  }
  return false;
}

std::string Describe(const Footprint& f) {
  std::ostringstream s;
  s << f.name << " (" << f.point << ") at " << f.along << " m, " << f.lateral << " m aside";
  return s.str();
}

TEST_F(TrackReachTest, NothingStandsBehindTheStartOrWithinReachOfIt) {
  for (int level = 1; level <= kLevelCount; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const LaidOutLevel laid = Lay(level);
    ASSERT_GT(laid.start, 0.0f);
    ASSERT_GT(laid.reachAlong, 0.0f);
    ASSERT_GE(laid.touchables.size(), 10u);
    for (const Footprint& f : laid.touchables)
      EXPECT_GT(f.along - f.alongHalf, laid.start + laid.reachAlong)
          << Describe(f) << " is behind or within reach of the runner's start at " << laid.start
          << " m";
  }
}

TEST_F(TrackReachTest, ARunnerThatNeverSteersMeetsNoChoiceAndEveryChoiceCanBeSteered) {
  for (int level = 1; level <= kLevelCount; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const LaidOutLevel laid = Lay(level);
    ASSERT_GT(laid.band, 0.5f);
    ASSERT_EQ(laid.gateGroups.size(), laid.groupChooses.size());
    ASSERT_TRUE(laid.groupChooses.at(0));

    for (std::size_t g = 0; g < laid.gateGroups.size(); ++g) {
      const std::vector<Footprint>& gates = laid.gateGroups[g];
      if (gates.size() < 2) continue;
      ASSERT_EQ(gates.size(), 2u);
      const bool first = Touches(laid, gates[0], 0), second = Touches(laid, gates[1], 0);
      EXPECT_FALSE(first && second)
          << "the centre touches both " << Describe(gates[0]) << " and " << Describe(gates[1]);
      if (laid.groupChooses[g]) {
        EXPECT_FALSE(first || second)
            << "the centre picks a way by itself at " << Describe(first ? gates[0] : gates[1]);
      }
      EXPECT_TRUE(TouchableAlone(laid, gates[0], gates[1])) << Describe(gates[0]);
      EXPECT_TRUE(TouchableAlone(laid, gates[1], gates[0])) << Describe(gates[1]);
    }

    // Pickups of opposite kinds near enough to be met in one frame.
    std::vector<Footprint> pickups;
    for (const Footprint& f : laid.touchables)
      if (f.pickup) pickups.push_back(f);
    ASSERT_GE(pickups.size(), 10u);
    int pairs = 0;
    for (std::size_t i = 0; i < pickups.size(); ++i)
      for (std::size_t j = i + 1; j < pickups.size(); ++j) {
        const Footprint &a = pickups[i], &b = pickups[j];
        if ((a.point > 0) == (b.point > 0)) continue;
        if (std::abs(a.along - b.along) >= a.alongHalf + b.alongHalf + 2 * laid.reachAlong)
          continue;
        ++pairs;
        EXPECT_FALSE(Touches(laid, a, 0) && Touches(laid, b, 0))
            << "the centre touches both " << Describe(a) << " and " << Describe(b);
        EXPECT_TRUE(TouchableAlone(laid, a, b)) << Describe(a) << " beside " << Describe(b);
        EXPECT_TRUE(TouchableAlone(laid, b, a)) << Describe(b) << " beside " << Describe(a);
      }
    EXPECT_GE(pairs, 2);
  }
}

}  // namespace
}  // namespace Quorvel::Testing

#pragma once
// SplinePath: a smooth curve through control points given in the object's own space.
//
// The curve is a centripetal Catmull-Rom spline: it passes through every point (level authors
// place points where the road must go), and unlike the uniform kind it never loops or
// overshoots between points that are spaced unevenly. It is sampled once, when first used
// after the points change, into a polyline with cumulative lengths, so that a relative
// position 0..1 maps linearly to the distance along it. Positions and tangents are returned
// in world space; the path object may move and turn, and is expected to be unscaled or
// uniformly scaled.

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class SplinePath final : public Component {
  QUORVEL_COMPONENT(SplinePath)

 public:
  // Polyline samples per span between two control points.
  static constexpr int kSamplesPerSpan = 32;

  const std::vector<glm::vec3>& points() const { return points_; }
  void SetPoints(std::vector<glm::vec3> points);

  // Length in world units. 0 for fewer than two points.
  float length() const;
  // Relative positions outside 0..1 are clamped. Throws std::logic_error naming the object
  // when the path has no points.
  glm::vec3 GetPosition(float relative) const;
  glm::vec3 GetLocalPosition(float relative) const;
  // Unit direction of travel; (0, 0, 1) for a path of one point.
  glm::vec3 GetTangent(float relative) const;
  // Both at once, for a follower placed every frame: the samples are searched once.
  void GetPositionAndTangent(float relative, glm::vec3& position, glm::vec3& tangent) const;

  void Fields(FieldVisitor& v) override { v("points", points_); }

 protected:
  void OnFieldsLoaded() override { samples_.clear(); }

 private:
  struct Sample {
    glm::vec3 position;  // local
    glm::vec3 tangent;   // local, unit
    float distance;      // local arc length from the start
  };
  const std::vector<Sample>& Samples() const;
  // The two samples around `relative` and the blend between them.
  void Locate(float relative, std::size_t& index, float& blend) const;
  glm::vec3 LocalPositionAt(std::size_t index, float blend) const;
  glm::vec3 TangentAt(std::size_t index, float blend) const;

  std::vector<glm::vec3> points_;
  mutable std::vector<Sample> samples_;  // empty: not sampled yet
};

}  // namespace Quorvel::Platform

/*
 * Turns control points into a polyline of samples carrying cumulative distance, and answers
 * position, tangent and length queries from it. Setting points only empties the sample cache; the
 * next query that needs it rebuilds it through Samples(). The position and tangent queries first
 * call Locate, which fills the cache and picks a segment and blend. LocalPositionAt and TangentAt
 * then read samples_ directly, so they must not run before it.
 */
#include "platform/path/spline_path.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/scene/game_object.h"

namespace Quorvel::Platform {
namespace {

// Centripetal parametrisation: knot spacing is the square root of the chord length.
float Knot(float previous, const glm::vec3& a, const glm::vec3& b) {
  // The floor keeps coincident points from sharing a knot, which would make CatmullRom divide by
  // zero.
  return previous + std::max(std::sqrt(glm::length(b - a)), 1e-4f);
}

// Barry and Goldman's pyramid for the span p1..p2, t in [t1, t2].
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                     const glm::vec3& p3, float t) {
  const float t0 = 0, t1 = Knot(t0, p0, p1), t2 = Knot(t1, p1, p2), t3 = Knot(t2, p2, p3);
  // t arrives as a fraction 0..1 of the span and is mapped onto its knots: t1 = 2, t2 = 5 and t =
  // 0.5 give u = 3.5. u = t1 yields p1 and u = t2 yields p2.
  const float u = t1 + (t2 - t1) * t;
  const glm::vec3 a1 = (t1 - u) / (t1 - t0) * p0 + (u - t0) / (t1 - t0) * p1;
  const glm::vec3 a2 = (t2 - u) / (t2 - t1) * p1 + (u - t1) / (t2 - t1) * p2;
  const glm::vec3 a3 = (t3 - u) / (t3 - t2) * p2 + (u - t2) / (t3 - t2) * p3;
  const glm::vec3 b1 = (t2 - u) / (t2 - t0) * a1 + (u - t0) / (t2 - t0) * a2;
  const glm::vec3 b2 = (t3 - u) / (t3 - t1) * a2 + (u - t1) / (t3 - t1) * a3;
  return (t2 - u) / (t2 - t1) * b1 + (u - t1) / (t2 - t1) * b2;
}

glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : fallback;
}

}  // namespace

void SplinePath::SetPoints(std::vector<glm::vec3> points) {
  points_ = std::move(points);
  samples_.clear();
}

const std::vector<SplinePath::Sample>& SplinePath::Samples() const {
  if (!samples_.empty()) return samples_;
  if (points_.empty())
    throw std::logic_error("SplinePath on '" + gameObject().name() + "' has no points");
  const std::size_t n = points_.size();
  std::vector<glm::vec3> positions;
  if (n == 1) {
    positions.push_back(points_[0]);
  } else {
    // Phantom end points continue the first and last spans straight on.
    auto at = [&](std::ptrdiff_t i) -> glm::vec3 {
      // Mirrors the neighbour through the end point: points at x = 0 and x = 3 give a phantom at x
      // = -3.
      if (i < 0) return 2.0f * points_[0] - points_[1];
      if (i >= static_cast<std::ptrdiff_t>(n)) return 2.0f * points_[n - 1] - points_[n - 2];
      return points_[static_cast<std::size_t>(i)];
    };
    positions.reserve((n - 1) * kSamplesPerSpan + 1);
    for (std::size_t s = 0; s + 1 < n; ++s) {
      const auto i = static_cast<std::ptrdiff_t>(s);
      // k stops short of 1.0 because the next span's first sample is that same point; a repeat
      // would add a zero-length segment. Three points give 2 * 32 + 1 = 65 samples.
      for (int k = 0; k < kSamplesPerSpan; ++k)
        positions.push_back(CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2),
                                       static_cast<float>(k) / kSamplesPerSpan));
    }
    positions.push_back(points_[n - 1]);
  }
  samples_.resize(positions.size());
  float distance = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) distance += glm::length(positions[i] - positions[i - 1]);
    // Tangents are taken across both neighbours, one-sided at the ends. A single point has no
    // difference, so it gets the fallback direction.
    const glm::vec3 before = positions[i > 0 ? i - 1 : i];
    const glm::vec3 after = positions[i + 1 < positions.size() ? i + 1 : i];
    samples_[i] = {positions[i], SafeNormalize(after - before, {0, 0, 1}), distance};
  }
  return samples_;
}

void SplinePath::Locate(float relative, std::size_t& index, float& blend) const {
  const std::vector<Sample>& s = Samples();
  index = 0;
  blend = 0;
  if (s.size() < 2) return;
  const float total = s.back().distance;
  const float d = std::clamp(relative, 0.0f, 1.0f) * total;
  // First sample beyond d; the answer lies between it and the one before.
  auto it = std::upper_bound(s.begin(), s.end(), d,
                             [](float value, const Sample& x) { return value < x.distance; });
  // At relative 1 no sample lies beyond d and the search returns the end. With 65 samples hi
  // becomes 64, so index is 63 and blend 1; index + 1 stays valid for the readers.
  std::size_t hi = std::min<std::size_t>(static_cast<std::size_t>(it - s.begin()), s.size() - 1);
  if (hi == 0) hi = 1;
  index = hi - 1;
  const float span = s[hi].distance - s[index].distance;
  // Distances 4 and 6 with d = 5 give 0.5; a zero-length segment takes its first sample.
  blend = span > 0 ? std::clamp((d - s[index].distance) / span, 0.0f, 1.0f) : 0.0f;
}

float SplinePath::length() const {
  if (points_.size() < 2) return 0;
  const glm::vec3 scale = glm::abs(transform().lossyScale());
  // Averaging the axes is exact for uniform scale only: local length 10 at scale 2 gives 20.
  return Samples().back().distance * (scale.x + scale.y + scale.z) / 3.0f;
}

glm::vec3 SplinePath::LocalPositionAt(std::size_t i, float blend) const {
  const std::vector<Sample>& s = samples_;
  if (s.size() < 2) return s[0].position;
  return glm::mix(s[i].position, s[i + 1].position, blend);
}

glm::vec3 SplinePath::TangentAt(std::size_t i, float blend) const {
  const std::vector<Sample>& s = samples_;
  const glm::vec3 local =
      s.size() < 2 ? s[0].tangent
                   : SafeNormalize(glm::mix(s[i].tangent, s[i + 1].tangent, blend), s[i].tangent);
  return SafeNormalize(transform().TransformDirection(local), {0, 0, 1});
}

glm::vec3 SplinePath::GetLocalPosition(float relative) const {
  std::size_t i;
  float blend;
  Locate(relative, i, blend);
  return LocalPositionAt(i, blend);
}

glm::vec3 SplinePath::GetPosition(float relative) const {
  return transform().TransformPoint(GetLocalPosition(relative));
}

glm::vec3 SplinePath::GetTangent(float relative) const {
  std::size_t i;
  float blend;
  Locate(relative, i, blend);
  return TangentAt(i, blend);
}

void SplinePath::GetPositionAndTangent(float relative, glm::vec3& position,
                                       glm::vec3& tangent) const {
  std::size_t i;
  float blend;
  // Throws for a path without points before either output is written.
  Locate(relative, i, blend);
  position = transform().TransformPoint(LocalPositionAt(i, blend));
  tangent = TangentAt(i, blend);
}

}  // namespace Quorvel::Platform

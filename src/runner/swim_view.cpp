/*
 * Works out a camera pose that holds a set of points in view. Frame fixes the rotation first, then
 * searches for a distance along the view axis; each trial distance is tested through InView, which
 * relies on ViewPoint's projection.
 */
#include "runner/swim_view.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Behaviour {

glm::vec3 SwimView::ViewPoint(const CameraPose& pose, glm::vec3 point, float fovDegrees,
                              float aspect) {
  const glm::vec3 local = glm::inverse(pose.rotation) * (point - pose.position);
  if (local.z <= 1e-4f) return {0, 0, local.z};
  const float tanHalf = std::tan(glm::radians(fovDegrees) * 0.5f);
  // With a 90 degree field tanHalf is 1, so at an aspect of 2 the local point (1, 1, 2) lands at x
  // = 1 / (2 * 1 * 2) = 0.25 and y = 0.5.
  return {local.x / (local.z * tanHalf * aspect), local.y / (local.z * tanHalf), local.z};
}

bool SwimView::InView(const CameraPose& pose, glm::vec3 point, float fovDegrees, float aspect,
                      float limit) {
  const glm::vec3 v = ViewPoint(pose, point, fovDegrees, aspect);
  return v.z > 0.3f && std::abs(v.x) <= limit && std::abs(v.y) <= limit;
}

CameraPose SwimView::Frame(const std::vector<glm::vec3>& points, glm::vec3 along, glm::vec3 side,
                           float fovDegrees, float aspect) {
  const float turn = glm::radians(kSideDegrees), pitch = glm::radians(kPitchDegrees);
  const glm::vec3 flat = glm::normalize(along * std::cos(turn) - side * std::sin(turn));
  const glm::vec3 forward =
      glm::normalize(flat * std::cos(pitch) + glm::vec3(0, -std::sin(pitch), 0));
  CameraPose pose;
  pose.rotation = glm::quatLookAtLH(forward, glm::vec3(0, 1, 0));
  if (points.empty()) return pose;
  glm::vec3 lo = points.front(), hi = points.front();
  for (const glm::vec3& p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
  const glm::vec3 focus = (lo + hi) * 0.5f;
  auto fits = [&](float distance) {
    pose.position = focus - forward * distance;
    return std::all_of(points.begin(), points.end(), [&](const glm::vec3& p) {
      return InView(pose, p, fovDegrees, aspect, kMargin);
    });
  };
  // Moving back only shrinks what is in front, so the nearest fitting distance is a bisection.
  float near = 0.5f, far = 400.0f;
  // The search needs a far that fits, since the loop keeps that true; failing that, the pose stays
  // at a distance of 400.
  if (!fits(far)) return pose;
  for (int i = 0; i < 24; ++i) {
    const float mid = (near + far) * 0.5f;
    (fits(mid) ? far : near) = mid;
  }
  // The last trial may have been a mid that did not fit, so the position is set again from far,
  // which does.
  fits(far);
  return pose;
}

}  // namespace Quorvel::Behaviour

#include "platform/render/shadow_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Platform {
namespace {

float Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of up to five points, counter-clockwise (monotone chain); returns its
// corner count.
int ConvexOutline(std::array<glm::vec2, 5> points, std::array<glm::vec2, 5>& hull) {
  std::sort(points.begin(), points.end(),
            [](glm::vec2 a, glm::vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::array<glm::vec2, 10> chain{};
  int k = 0;
  for (const glm::vec2& p : points) {  // the lower half
    while (k >= 2 && Cross(chain[k - 2], chain[k - 1], p) <= 0) --k;
    chain[k++] = p;
  }
  for (int i = static_cast<int>(points.size()) - 2, lower = k + 1; i >= 0; --i) {  // the upper
    const glm::vec2& p = points[static_cast<std::size_t>(i)];
    while (k >= lower && Cross(chain[k - 2], chain[k - 1], p) <= 0) --k;
    chain[k++] = p;
  }
  const int n = std::min(k - 1, static_cast<int>(hull.size()));
  std::copy_n(chain.begin(), n, hull.begin());
  return n;
}

}  // namespace

ShadowFit FitShadowToView(const RenderView& view, const glm::vec3& lightDirection, float distance,
                          int resolution, float casterReach) {
  const glm::vec3 dir = glm::normalize(lightDirection);
  // The slice of the view from the eye out to `distance`: the far corners of the view's
  // frustum pulled in along their rays, and the eye (the near plane is all but the eye).
  const glm::mat4 inverse = glm::inverse(view.projection * view.view);
  const glm::vec3 eye = view.position;
  const glm::mat4& v = view.view;
  const glm::vec3 forward(v[0][2], v[1][2], v[2][2]);  // the view's third row: the look axis
  glm::vec3 corners[5];
  int n = 0;
  corners[n++] = eye;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      const glm::vec4 far = inverse * glm::vec4(x, y, 1.0f, 1.0f);
      const glm::vec3 ray = glm::vec3(far) / far.w - eye;
      const float depth = std::max(glm::dot(ray, forward), 1e-4f);
      corners[n++] = eye + ray * (distance / depth);
    }

  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), dir, up);
  glm::vec3 lo(INFINITY), hi(-INFINITY);
  std::array<glm::vec2, 5> across{};
  for (int i = 0; i < n; ++i) {
    const glm::vec3 p = glm::vec3(lightView * glm::vec4(corners[i], 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
    across[static_cast<std::size_t>(i)] = glm::vec2(p);
  }
  // A square box as wide as the slice's widest side, rounded up to a step so that it keeps its
  // size while the camera turns a little; its corner then snaps to the texel grid.
  const float step = 0.5f;
  const float side = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / step) * step + step;
  const float texel = side / static_cast<float>(std::max(resolution, 1));
  const glm::vec2 centre = (glm::vec2(lo) + glm::vec2(hi)) * 0.5f;
  const glm::vec2 corner = glm::floor((centre - side * 0.5f) / texel) * texel;

  ShadowFit fit;
  fit.texelWorldSize = texel;
  fit.lightView = lightView;
  fit.boxMin = {corner.x, corner.y, lo.z - casterReach};
  fit.boxMax = {corner.x + side, corner.y + side, hi.z + 1.0f};
  fit.viewProjection = glm::orthoLH_NO(fit.boxMin.x, fit.boxMax.x, fit.boxMin.y, fit.boxMax.y,
                                       fit.boxMin.z, fit.boxMax.z) *
                       lightView;
  fit.outlineCorners = ConvexOutline(across, fit.outline);
  return fit;
}

bool ShadowFit::Touches(const glm::vec3& centre, float radius) const {
  const glm::vec3 p = glm::vec3(lightView * glm::vec4(centre, 1.0f));
  if (!glm::all(glm::greaterThanEqual(p + radius, boxMin)) ||
      !glm::all(glm::lessThanEqual(p - radius, boxMax)))
    return false;
  if (outlineCorners < 3) return true;  // a slice seen edge-on: the box alone
  // Receivers read a texel or two about the point they shade, offset along their normals by up
  // to three texels: a caster that near the outline still darkens a pixel inside it.
  const float reach = radius + 5.0f * texelWorldSize;
  const glm::vec2 q(p);
  for (int i = 0; i < outlineCorners; ++i) {
    const glm::vec2 a = outline[static_cast<std::size_t>(i)];
    const glm::vec2 b = outline[static_cast<std::size_t>((i + 1) % outlineCorners)];
    const glm::vec2 edge = b - a;
    const float length = glm::length(edge);
    if (length <= 0.0f) continue;
    // Counter-clockwise: the outside of an edge is to its right.
    const glm::vec2 outward = glm::vec2(edge.y, -edge.x) / length;
    if (glm::dot(q - a, outward) > reach) return false;
  }
  return true;
}

}  // namespace Quorvel::Platform

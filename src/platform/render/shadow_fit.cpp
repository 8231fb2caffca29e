#include "platform/render/shadow_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Platform {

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
  for (const glm::vec3& c : corners) {
    const glm::vec3 p = glm::vec3(lightView * glm::vec4(c, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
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
  return fit;
}

bool ShadowFit::Touches(const glm::vec3& centre, float radius) const {
  const glm::vec3 p = glm::vec3(lightView * glm::vec4(centre, 1.0f));
  return glm::all(glm::greaterThanEqual(p + radius, boxMin)) &&
         glm::all(glm::lessThanEqual(p - radius, boxMax));
}

}  // namespace Quorvel::Platform

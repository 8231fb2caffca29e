#pragma once
// Where the sun's shadow map lies: an orthographic box along the light that holds the part of
// the camera's view nearer than a distance, and everything between it and the sun that could
// throw a shadow into it. The box moves in whole texels of the map, so shadows do not crawl
// as the camera glides down the road.

#include <array>
#include <glm/glm.hpp>

#include "platform/render/render_backend.h"

namespace Quorvel::Platform {

struct ShadowFit {
  glm::mat4 viewProjection{1.0f};        // world to the box's clip space (-1..1 on every axis)
  glm::mat4 lightView{1.0f};             // world to the light's axes (z along the light)
  glm::vec3 boxMin{0.0f}, boxMax{0.0f};  // the box in the light's axes
  float texelWorldSize = 0.0f;           // world units across one texel of the map
  // The view's slice seen from the sun: its outline across the light (x, y of the light's
  // axes), convex, counter-clockwise. The square box holds it with room to spare; a caster
  // beside it throws its shadow onto nothing the eye sees.
  std::array<glm::vec2, 5> outline{};
  int outlineCorners = 0;

  // Whether a sphere (world centre and radius) reaches into the box and over the outline of
  // the view's slice, with room for the receivers' filtering and offset.
  bool Touches(const glm::vec3& centre, float radius) const;
};

// `resolution`: texels along a side of the map; `casterReach`: how far towards the sun, in
// world units, beyond the view's slice a caster may stand and still be drawn into the map.
ShadowFit FitShadowToView(const RenderView& view, const glm::vec3& lightDirection, float distance,
                          int resolution, float casterReach);

}  // namespace Quorvel::Platform

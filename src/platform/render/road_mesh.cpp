/*
 * Turns a path into a flat, textured band of triangles. Points that nearly coincide are dropped
 * first, then each one kept gives a left and a right vertex, and two triangles join each pair to
 * the pair before it.
 */
#include "platform/render/road_mesh.h"

#include <stdexcept>

namespace Quorvel::Platform {

std::shared_ptr<Mesh> MakeRoadStripMesh(const std::vector<glm::vec3>& polyline,
                                        const RoadStripOptions& options, std::string name) {
  // Negated comparisons also turn away NaN, which a plain "<= 0" test would let through.
  if (!(options.width > 0.0f) || !(options.metresPerTile > 0.0f))
    throw std::invalid_argument("road strip '" + name +
                                "': width and tile length must be positive");
  std::vector<glm::vec3> points;
  points.reserve(polyline.size());
  // The distance is taken to the last point kept, not the last one read, so many tiny steps still
  // add up: of 0, 0.6 and 1.2 mm, the third is kept.
  for (const glm::vec3& p : polyline)
    if (points.empty() || glm::distance(points.back(), p) > 1e-3f) points.push_back(p);
  if (points.size() < 2)
    throw std::invalid_argument("road strip '" + name + "': needs two distinct points, has " +
                                std::to_string(points.size()));

  const glm::vec3 up = glm::normalize(options.up);
  const float half = options.width * 0.5f;
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  vertices.reserve(points.size() * 2);
  indices.reserve((points.size() - 1) * 6);
  float along = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The tangent at a corner is the mean of the two segment directions, so the band keeps
    // its width through gentle turns without gaps.
    glm::vec3 tangent(0.0f);
    if (i > 0) tangent += glm::normalize(points[i] - points[i - 1]);
    if (i + 1 < points.size()) tangent += glm::normalize(points[i + 1] - points[i]);
    glm::vec3 flat = tangent - up * glm::dot(tangent, up);
    // Where the path doubles back the two directions cancel out, and the incoming segment alone
    // decides.
    if (glm::dot(flat, flat) < 1e-10f) flat = glm::normalize(points[i] - points[i > 0 ? i - 1 : 0]);
    // In this left-handed world, right = up x forward.
    const glm::vec3 side = glm::normalize(glm::cross(up, glm::normalize(flat)));
    if (i > 0) along += glm::distance(points[i], points[i - 1]);
    // With 4 metres per tile, a point 10 metres along gets v = 2.5.
    const float v = along / options.metresPerTile;
    vertices.push_back({points[i] - side * half, up, {0.0f, v}});
    vertices.push_back({points[i] + side * half, up, {1.0f, v}});
    if (i > 0) {
      // For i = 1 the corners are 0, 1, 2, 3 and the triangles 0-2-3 and 0-3-1.
      const auto l0 = static_cast<std::uint32_t>(2 * (i - 1)), r0 = l0 + 1, l1 = l0 + 2,
                 r1 = l0 + 3;
      // Clockwise seen from above.
      indices.insert(indices.end(), {l0, l1, r1, l0, r1, r0});
    }
  }
  return std::make_shared<Mesh>(std::move(name), std::move(vertices), std::move(indices));
}

}  // namespace Quorvel::Platform

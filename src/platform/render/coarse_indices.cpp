/*
 * Thins a mesh by laying a grid over its bounds and letting one vertex of each cell replace the
 * others. The triangles are rewritten with the chosen vertices; those that collapse are dropped,
 * as are repeats while the vertex count still fits the key. The result indexes the mesh's own
 * vertex list.
 */
#include "platform/render/coarse_indices.h"

#include <algorithm>
#include <array>
#include <glm/glm.hpp>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/mesh.h"

namespace Quorvel::Platform {
namespace {

// Indices below this fit three to a key.
constexpr std::size_t kKeyedVertices = std::size_t{1} << 21;

std::uint64_t TriangleKey(std::array<std::uint32_t, 3> t) {
  // Sorted corners give one key whatever their order; each index takes 21 bits, so three fit in
  // 63.
  std::sort(t.begin(), t.end());
  return (static_cast<std::uint64_t>(t[0]) << 42) | (static_cast<std::uint64_t>(t[1]) << 21) |
         static_cast<std::uint64_t>(t[2]);
}

}  // namespace

std::vector<std::uint32_t> CoarseIndices(const Mesh& mesh, int cellsPerAxis) {
  const std::vector<MeshVertex>& vertices = mesh.vertices();
  const std::vector<std::uint32_t>& indices = mesh.indices();
  if (cellsPerAxis < 1 || indices.size() < 3 || vertices.empty()) return {};
  const glm::vec3 lo = mesh.bounds().min();
  // The lower limit keeps a flat mesh, such as a plane, from dividing by zero on its thin axis.
  const glm::vec3 size = glm::max(mesh.bounds().extents * 2.0f, glm::vec3(1e-6f));
  const glm::vec3 cells(static_cast<float>(cellsPerAxis));
  const auto cellOf = [&](const glm::vec3& p) {
    // With 8 cells, a point on the upper bound would land in cell 8 of 0..7, so it is clamped back
    // to 7.
    const glm::ivec3 c = glm::clamp(glm::ivec3(glm::floor((p - lo) / size * cells)), glm::ivec3(0),
                                    glm::ivec3(cellsPerAxis - 1));
    return (c.z * cellsPerAxis + c.y) * cellsPerAxis + c.x;
  };
  // Undoes cellOf's numbering: with 8 cells per axis (1, 2, 3) is 209, which splits back into 1,
  // 26 % 8 = 2 and 3.
  const auto centreOf = [&](int cell) {
    const int x = cell % cellsPerAxis, y = cell / cellsPerAxis % cellsPerAxis,
              z = cell / (cellsPerAxis * cellsPerAxis);
    return lo + (glm::vec3(x, y, z) + 0.5f) / cells * size;
  };

  // Each cell's stand-in: its vertex nearest the cell's centre, so it lies on the surface and
  // keeps its own joints and weights.
  std::unordered_map<int, std::uint32_t> standIn;
  std::vector<std::uint32_t> standInOf(vertices.size());
  for (std::uint32_t v = 0; v < vertices.size(); ++v) {
    const int cell = cellOf(vertices[v].position);
    auto [it, added] = standIn.try_emplace(cell, v);
    if (!added) {
      const glm::vec3 centre = centreOf(cell);
      const glm::vec3 dv = vertices[v].position - centre;
      const glm::vec3 dk = vertices[it->second].position - centre;
      if (glm::dot(dv, dv) < glm::dot(dk, dk)) it->second = v;
    }
  }
  for (std::uint32_t v = 0; v < vertices.size(); ++v)
    standInOf[v] = standIn.at(cellOf(vertices[v].position));

  std::vector<std::uint32_t> coarse;
  std::unordered_set<std::uint64_t> kept;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const std::array<std::uint32_t, 3> t{standInOf[indices[i]], standInOf[indices[i + 1]],
                                         standInOf[indices[i + 2]]};
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    // The same three corners in any order make the same depth: once is enough.
    if (vertices.size() <= kKeyedVertices && !kept.insert(TriangleKey(t)).second) continue;
    coarse.insert(coarse.end(), t.begin(), t.end());
  }
  // Of 100 triangles, 66 left are accepted (594 <= 600) and 67 are not (603).
  if (coarse.empty() || coarse.size() * 3 > indices.size() * 2) return {};
  return coarse;
}

}  // namespace Quorvel::Platform

/*
 * Checks, stores and measures a mesh's data. Set and SetSkin test their whole input before they
 * change a field, so a refused call leaves the mesh and its version as they were. A skin is
 * checked against the present vertices, so Set has to come before SetSkin.
 */
#include "platform/render/mesh.h"

#include <limits>
#include <stdexcept>

namespace Quorvel::Platform {

std::uint64_t Mesh::NextId() {
  // Ids start at 1, so 0 is free to mean no mesh.
  static std::uint64_t next = 0;
  return ++next;
}

Mesh::Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices)
    : name_(std::move(name)) {
  Set(std::move(vertices), std::move(indices));
}

void Mesh::Set(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices) {
  if (indices.size() % 3 != 0)
    throw std::invalid_argument("mesh '" + name_ + "': " + std::to_string(indices.size()) +
                                " indices is not a whole number of triangles");
  for (std::uint32_t i : indices)
    if (i >= vertices.size())
      throw std::invalid_argument("mesh '" + name_ + "': index " + std::to_string(i) +
                                  " past the " + std::to_string(vertices.size()) + " vertices");
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // The corners start reversed so that the first vertex replaces both. With x running from -1 to
  // 3, the centre is 1 and the extent 2; an empty mesh gets zero bounds instead of these extremes.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const MeshVertex& v : vertices_) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  bounds_ = vertices_.empty() ? Bounds{} : Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  ++version_;
}

void Mesh::SetSkin(std::vector<MeshSkinVertex> skin, int jointCount) {
  if (skin.size() != vertices_.size())
    throw std::invalid_argument("mesh '" + name_ + "': " + std::to_string(skin.size()) +
                                " skinned vertices for " + std::to_string(vertices_.size()));
  // The test is negated so that a NaN joint fails too; with 3 joints, 2 passes and 3 throws.
  for (const MeshSkinVertex& v : skin)
    for (int k = 0; k < 4; ++k)
      if (!(v.joints[k] >= 0 && v.joints[k] < static_cast<float>(jointCount)))
        throw std::invalid_argument("mesh '" + name_ + "': joint " + std::to_string(v.joints[k]) +
                                    " past the " + std::to_string(jointCount) + " joints");
  skin_ = std::move(skin);
  jointCount_ = jointCount;
  ++version_;
}

}  // namespace Quorvel::Platform

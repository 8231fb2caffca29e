#pragma once
// A mesh: indexed triangles with positions, normals and texture coordinates, on the CPU.
// Renderers upload it once and again whenever version() changes.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/assets/asset.h"

namespace Quorvel::Platform {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

// A skinned vertex's four joints (indices into its skin's joint matrices, as floats) and their
// weights.
struct MeshSkinVertex {
  glm::vec4 joints{0.0f};
  glm::vec4 weights{1.0f, 0.0f, 0.0f, 0.0f};
};

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size on each axis
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
};

class Mesh final : public Asset {
 public:
  Mesh() = default;
  Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);

  const std::string& name() const { return name_; }
  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  // Axis-aligned bounds in the mesh's own space.
  const Bounds& bounds() const { return bounds_; }

  // Replaces the triangles. Throws std::invalid_argument naming the mesh when an index is
  // out of range or the index count is not a multiple of 3.
  void Set(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
  // Makes the mesh skinned: one entry a vertex, moved by `jointCount` joint matrices when drawn.
  // Throws std::invalid_argument naming the mesh when the counts differ or a joint is past
  // `jointCount`.
  void SetSkin(std::vector<MeshSkinVertex> skin, int jointCount);
  const std::vector<MeshSkinVertex>& skin() const { return skin_; }
  bool skinned() const { return !skin_.empty(); }
  int jointCount() const { return jointCount_; }
  std::uint32_t version() const { return version_; }
  // Unique for the process, so a renderer can cache uploads without trusting addresses.
  std::uint64_t id() const { return id_; }

 private:
  std::uint64_t id_ = NextId();
  static std::uint64_t NextId();
  std::string name_;
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<MeshSkinVertex> skin_;
  int jointCount_ = 0;
  Bounds bounds_;
  std::uint32_t version_ = 0;
};

}  // namespace Quorvel::Platform

#pragma once
// The gizmo pass: components that override OnDrawGizmos describe helper shapes (paths, trigger
// volumes, viewpoints) here; the developer overlay draws what was recorded.

#include <glm/glm.hpp>
#include <vector>

namespace Quorvel::Platform {

class Gizmos {
 public:
  enum class Shape { Line, WireSphere, WireCube };
  struct Item {
    Shape shape;
    glm::vec3 a;  // line start, or centre
    glm::vec3 b;  // line end, or size (x = radius for spheres)
    glm::vec4 color;
  };

  void SetColor(const glm::vec4& color) { color_ = color; }
  void DrawLine(const glm::vec3& from, const glm::vec3& to) {
    items_.push_back({Shape::Line, from, to, color_});
  }
  void DrawWireSphere(const glm::vec3& centre, float radius) {
    items_.push_back({Shape::WireSphere, centre, glm::vec3(radius), color_});
  }
  void DrawWireCube(const glm::vec3& centre, const glm::vec3& size) {
    items_.push_back({Shape::WireCube, centre, size, color_});
  }

  const std::vector<Item>& items() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  glm::vec4 color_{1.0f};
  std::vector<Item> items_;
};

}  // namespace Quorvel::Platform

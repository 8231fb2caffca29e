#pragma once
// The road's shape: a strip mesh extruded along the points of a path, for a renderer of mesh
// kind "Road" on the same object. Whoever lays out a level sets the points; the mesh is
// rebuilt on the next draw after they change.
//
// Fields: "points" (local positions along the road), "width", "metresPerTile".

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class RoadStrip final : public Component {
  QUORVEL_COMPONENT(RoadStrip)
 public:
  void SetPoints(std::vector<glm::vec3> points);
  const std::vector<glm::vec3>& points() const { return points_; }
  void SetWidth(float width);
  float width() const { return width_; }

  // The strip mesh, or nullptr while there are fewer than two points. Throws
  // std::invalid_argument naming the object for a width or tile length that is not positive.
  const Mesh* mesh();

  void Fields(FieldVisitor& v) override {
    v("points", points_);
    v("width", width_);
    v("metresPerTile", metresPerTile_);
  }

 protected:
  void OnFieldsLoaded() override { dirty_ = true; }

 private:
  std::vector<glm::vec3> points_;
  float width_ = 4.0f;
  float metresPerTile_ = 4.0f;
  std::shared_ptr<Mesh> mesh_;
  bool dirty_ = true;
};

}  // namespace Quorvel::Platform

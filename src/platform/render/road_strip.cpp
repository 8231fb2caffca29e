/*
 * Builds the road's mesh lazily: changes to the shape only mark it dirty, and the next mesh() call
 * rebuilds it and passes its size to the object's mesh renderer.
 */
#include "platform/render/road_strip.h"

#include <stdexcept>

#include "platform/render/mesh_renderer.h"
#include "platform/render/road_mesh.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

void RoadStrip::SetPoints(std::vector<glm::vec3> points) {
  points_ = std::move(points);
  dirty_ = true;
}

void RoadStrip::SetWidth(float width) {
  width_ = width;
  dirty_ = true;
}

const Mesh* RoadStrip::mesh() {
  if (!dirty_) return mesh_.get();
  // Cleared before building, so a build that throws is not retried on each call; until the next
  // change mesh() returns nullptr.
  dirty_ = false;
  mesh_.reset();
  if (points_.size() < 2) return nullptr;
  try {
    mesh_ = MakeRoadStripMesh(points_, {.width = width_, .metresPerTile = metresPerTile_},
                              gameObject().name());
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument("road of '" + gameObject().name() + "': " + e.what());
  }
  if (Renderer* renderer = gameObject().GetComponent<MeshRenderer>())
    renderer->SetBoundsSize(mesh_->bounds().extents * 2.0f);
  return mesh_.get();
}

}  // namespace Quorvel::Platform

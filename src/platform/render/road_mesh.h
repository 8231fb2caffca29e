#pragma once
// A road strip: a flat band of the given width extruded along a polyline, facing up.
// u runs 0..1 across the band (left to right looking along the path), v is the distance
// along the path divided by `metresPerTile`, so a road texture repeats along it.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/mesh.h"

namespace Quorvel::Platform {

struct RoadStripOptions {
  float width = 4.0f;
  float metresPerTile = 4.0f;
  glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// Points closer than a millimetre to the one before are dropped. Throws std::invalid_argument
// when fewer than two distinct points remain or the width or tile length is not positive.
std::shared_ptr<Mesh> MakeRoadStripMesh(const std::vector<glm::vec3>& polyline,
                                        const RoadStripOptions& options = {},
                                        std::string name = "RoadStrip");

}  // namespace Quorvel::Platform

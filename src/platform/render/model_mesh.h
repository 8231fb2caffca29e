#pragma once
// The render mesh of one node of a model asset: the node's triangles in the node's own space,
// skinned when the node has a skin (its joints in the order of the skin's joint list).

#include <memory>
#include <string_view>

#include "platform/assets/model.h"
#include "platform/render/mesh.h"

namespace Quorvel::Platform {

// Throws AssetError naming the model's file and the node when the node is missing or has no
// mesh.
std::shared_ptr<const Mesh> MeshFromModel(const Model& model, std::string_view node);

}  // namespace Quorvel::Platform

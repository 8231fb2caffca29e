#include "platform/render/model_mesh.h"

#include <string>
#include <vector>

namespace Quorvel::Platform {

std::shared_ptr<const Mesh> MeshFromModel(const Model& model, std::string_view node) {
  const ModelMesh& source = model.MeshOfNode(node);
  std::vector<MeshVertex> vertices;
  vertices.reserve(source.vertices.size());
  for (const ModelVertex& v : source.vertices) vertices.push_back({v.position, v.normal, v.uv});
  return std::make_shared<const Mesh>(model.shownName() + "#" + std::string(node),
                                      std::move(vertices), source.indices);
}

}  // namespace Quorvel::Platform

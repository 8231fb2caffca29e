/*
 * Copies a node's triangles into a new render mesh, with joint indices and weights when the node
 * has a skin. Vertices keep their order, so the source indices are reused unchanged.
 */
#include "platform/render/model_mesh.h"

#include <string>
#include <vector>

namespace Quorvel::Platform {

std::shared_ptr<const Mesh> MeshFromModel(const Model& model, std::string_view node) {
  const ModelMesh& source = model.MeshOfNode(node);
  std::vector<MeshVertex> vertices;
  vertices.reserve(source.vertices.size());
  for (const ModelVertex& v : source.vertices) vertices.push_back({v.position, v.normal, v.uv});
  auto mesh = std::make_shared<Mesh>(model.shownName() + "#" + std::string(node),
                                     std::move(vertices), source.indices);
  const ModelNode* holder = model.FindNode(node);
  if (source.skinned() && holder && holder->skin >= 0) {
    std::vector<MeshSkinVertex> skin(source.joints.size());
    for (std::size_t i = 0; i < skin.size(); ++i)
      skin[i] = {glm::vec4(source.joints[i]), source.weights[i]};
    // The joint count comes from the skin's list, not from the joints the vertices happen to use.
    mesh->SetSkin(
        std::move(skin),
        static_cast<int>(model.skins()[static_cast<std::size_t>(holder->skin)].joints.size()));
  }
  return mesh;
}

}  // namespace Quorvel::Platform

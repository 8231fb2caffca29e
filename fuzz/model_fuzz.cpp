// A glTF binary model from any bytes: reading it either gives a model whose every index lies
// inside its mesh, whose nodes form a tree, whose skinned vertices name joints their skin has
// and whose clips key nodes that exist, in ascending time, or fails with an AssetError; it never
// crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/assets/asset_error.h"
#include "platform/assets/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Quorvel::Platform;
  const std::vector<unsigned char> bytes(data, data + size);
  try {
    const auto model = Model::Parse(bytes, "Models/Fuzz.glb");
    for (const ModelMesh& mesh : model->meshes())
      for (std::uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size()) std::abort();
    for (const ModelNode& node : model->nodes())
      for (int child : node.children)
        if (child < 0 || static_cast<std::size_t>(child) >= model->nodes().size()) std::abort();
    for (const ModelNode& node : model->nodes()) {
      if (node.skin < 0) continue;
      const ModelMesh& mesh = model->meshes()[static_cast<std::size_t>(node.mesh)];
      const std::size_t joints = model->skins()[static_cast<std::size_t>(node.skin)].joints.size();
      if (mesh.joints.size() != mesh.vertices.size()) std::abort();
      for (const auto& j : mesh.joints)
        for (int k = 0; k < 4; ++k)
          if (j[k] >= joints) std::abort();
    }
    for (const ModelSkin& skin : model->skins())
      if (skin.inverseBinds.size() != skin.joints.size()) std::abort();
    for (const ModelAnimation& clip : model->animations())
      for (const ModelChannel& c : clip.channels) {
        if (c.node < 0 || static_cast<std::size_t>(c.node) >= model->nodes().size() ||
            c.times.empty() || c.values.size() != c.times.size())
          std::abort();
        for (std::size_t k = 1; k < c.times.size(); ++k)
          if (c.times[k] < c.times[k - 1]) std::abort();
      }
  } catch (const AssetError&) {
  }
  return 0;
}

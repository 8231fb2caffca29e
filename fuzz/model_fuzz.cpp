// A glTF binary model from any bytes: reading it either gives a model whose every index lies
// inside its mesh and whose nodes form a tree, or fails with an AssetError; it never crashes.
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
  } catch (const AssetError&) {
  }
  return 0;
}

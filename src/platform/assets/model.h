#pragma once
// A model: the meshes, materials and node tree of a glTF 2.0 binary (".glb"), in the world's
// left-handed space (x right, y up, z forward; the file's x is mirrored on loading).
//
// Each node may carry one mesh; a node's mesh is given in the node's own space, so a prefab
// object that draws "Models/Runner#FinL" shows node FinL's mesh at the object's own place.
// A mesh's primitives are merged into one list of triangles; each primitive's material is
// kept per range of indices.
//
// A skinned mesh's vertices also carry four joints (indices into its skin's joint list) and
// their weights; a skin lists its joint nodes with the inverse of each one's bind pose, in the
// world's space like everything else. Animation clips key nodes' translation, rotation and
// scale over time, each channel stepped or linear.
//
// Loading fails with an AssetError naming the file and, where there is one, the node or mesh.

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_precision.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/assets/texture.h"

namespace Quorvel::Platform {

struct ModelVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

struct ModelMaterial {
  std::string name;
  glm::vec4 baseColor{1.0f};
  std::shared_ptr<Texture> baseColorTexture;  // nullptr: none
};

// A run of a mesh's indices drawn with one material (-1: the file gave none).
struct ModelSubmesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  int material = -1;
};

struct ModelMesh {
  std::string name;
  std::vector<ModelVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, front faces clockwise seen from outside
  std::vector<ModelSubmesh> submeshes;
  // Per vertex when the mesh is skinned (every primitive has them), empty otherwise. Weights
  // are normalised to sum to 1.
  std::vector<glm::u16vec4> joints;
  std::vector<glm::vec4> weights;
  bool skinned() const { return !joints.empty(); }
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;              // node indices
  std::vector<glm::mat4> inverseBinds;  // one a joint (identity when the file gives none)
};

enum class ChannelTarget { Translation, Rotation, Scale };
enum class ChannelInterpolation { Step, Linear };

// One animated property of one node: key times (ascending seconds) and values (xyz, or a
// rotation's quaternion as x, y, z, w).
struct ModelChannel {
  int node = -1;
  ChannelTarget target = ChannelTarget::Translation;
  ChannelInterpolation interpolation = ChannelInterpolation::Linear;
  std::vector<float> times;
  std::vector<glm::vec4> values;
};

struct ModelAnimation {
  std::string name;
  std::vector<ModelChannel> channels;
  float length = 0;  // the last key time of any channel
};

struct ModelNode {
  std::string name;
  int parent = -1;  // -1: a root
  std::vector<int> children;
  int mesh = -1;  // -1: none
  int skin = -1;  // -1: none; otherwise the skin that deforms its mesh
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

class Model final : public Asset {
 public:
  // Reads a .glb file. `shownName` is how errors name it.
  static std::shared_ptr<Model> Load(const std::filesystem::path& file,
                                     const std::string& shownName);
  // The same from bytes in memory.
  static std::shared_ptr<Model> Parse(const std::vector<unsigned char>& bytes,
                                      const std::string& shownName);

  const std::string& shownName() const { return shownName_; }
  const std::vector<ModelNode>& nodes() const { return nodes_; }
  const std::vector<ModelMesh>& meshes() const { return meshes_; }
  const std::vector<ModelMaterial>& materials() const { return materials_; }
  const std::vector<ModelSkin>& skins() const { return skins_; }
  const std::vector<ModelAnimation>& animations() const { return animations_; }
  // The clip of that name, or nullptr.
  const ModelAnimation* FindAnimation(std::string_view name) const;

  // The node of that name, or nullptr.
  const ModelNode* FindNode(std::string_view name) const;
  // The mesh of the node of that name. Throws AssetError naming the file and the node when
  // there is no such node or it has no mesh.
  const ModelMesh& MeshOfNode(std::string_view name) const;

 private:
  std::string shownName_;
  std::vector<ModelNode> nodes_;
  std::vector<ModelMesh> meshes_;
  std::vector<ModelMaterial> materials_;
  std::vector<ModelSkin> skins_;
  std::vector<ModelAnimation> animations_;
};

}  // namespace Quorvel::Platform

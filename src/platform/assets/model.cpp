/*
 * Turns a glTF binary into a Model of materials, meshes, nodes, skins and animations that other
 * code can use without the file. Load reads the file into memory and hands it to Parse, which lets
 * tinygltf decode the container and then copies each part out through Reader, which checks
 * accessors before their bytes are read. Meshes are built before nodes, because a skinned node is
 * checked against its finished mesh. Positions, rotations, matrices and keys are all mirrored in x
 * on the way, so they must stay consistent with each other. The first fault found is thrown as an
 * AssetError, so a caller gets a whole model or none.
 */
#include "platform/assets/model.h"

// The loader's writing half needs <fstream> even without its file-system callbacks.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "platform/assets/asset_error.h"

namespace Quorvel::Platform {
namespace {

// A model is kept whole in memory; a larger file is a mistake, not a model.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// Typed reading of the decoded file. It holds only references to the tinygltf model and the shown
// name, so it must not outlive either; Parse keeps all three as locals or parameters of one call.
// The array readers go through Access first and then step by its stride, so their own loops need
// no bounds checks.
struct Reader {
  const tinygltf::Model& gltf;
  const std::string& file;

  // Being noreturn lets callers go on after a failed check as if it had passed, with no return
  // value to invent.
  [[noreturn]] void Fail(const std::string& where, const std::string& problem) const {
    throw AssetError(file, where, problem);
  }

  // The bytes of accessor `index` with `components` floats (or index integers) per element,
  // checked to lie inside its buffer.
  struct View {
    // Points into the tinygltf buffer rather than a copy, so a View is good only while that model
    // is alive and unchanged.
    const unsigned char* data = nullptr;
    // Bytes from one element's start to the next; larger than the element itself when attributes
    // are interleaved.
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
  };
  // Follows the chain accessor, buffer view, buffer, checking each index before it is used, and
  // ends with the byte range. The component type is only passed on, since which ones are
  // acceptable depends on the caller.
  View Access(int index, int type, const std::string& where) const {
    if (index < 0 || static_cast<std::size_t>(index) >= gltf.accessors.size())
      Fail(where, "accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& a = gltf.accessors[static_cast<std::size_t>(index)];
    // A sparse accessor keeps replacement values apart from its base data, so reading the base
    // alone would give wrong numbers without any error.
    if (a.sparse.isSparse) Fail(where, "sparse accessors are not read");
    if (a.type != type) Fail(where, "accessor " + std::to_string(index) + " has the wrong type");
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= gltf.bufferViews.size())
      Fail(where, "accessor " + std::to_string(index) + " has no buffer view");
    const tinygltf::BufferView& view = gltf.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= gltf.buffers.size())
      Fail(where, "buffer view " + std::to_string(a.bufferView) + " has no buffer");
    const std::vector<unsigned char>& buffer =
        gltf.buffers[static_cast<std::size_t>(view.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const int count = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (size <= 0 || count <= 0)
      Fail(where, "accessor " + std::to_string(index) + " has an unknown component type");
    const std::size_t element = static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
    // A stride of 0 means tightly packed elements, so the element size stands in for it.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    // This also keeps the stride above zero for the division in the range check below.
    if (stride < element) Fail(where, "buffer view " + std::to_string(a.bufferView) + " overlaps");
    const std::size_t start = view.byteOffset + a.byteOffset;
    const std::size_t end = view.byteOffset + view.byteLength;
    // The last element needs only its own size, not a full stride: 3 float vectors of 12 bytes at
    // a stride of 24 need 2 * 24 + 12 = 60 bytes, not 72. The division comes first so that the
    // multiplication after it cannot wrap around for a huge count.
    if (view.byteLength > buffer.size() || view.byteOffset > buffer.size() - view.byteLength ||
        (a.count > 0 &&
         (a.count - 1 > (std::numeric_limits<std::size_t>::max() - element) / stride ||
          start > end || (a.count - 1) * stride + element > end - start)))
      Fail(where, "accessor " + std::to_string(index) + " runs past its buffer");
    return {buffer.data() + start, stride, a.count, a.componentType};
  }

  // Copies the bytes instead of casting the pointer, because an element may start at an address
  // not aligned for a float.
  static float F(const unsigned char* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
  }

  // Reads the three floats at byte offsets 0, 4 and 8 of each element. Values stay in the file's
  // space; mirroring is left to Parse.
  std::vector<glm::vec3> Vec3s(int accessor, const std::string& where) const {
    const View v = Access(accessor, TINYGLTF_TYPE_VEC3, where);
    if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) Fail(where, "expected float vectors");
    std::vector<glm::vec3> out(v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
      const unsigned char* p = v.data + i * v.stride;
      out[i] = {F(p), F(p + 4), F(p + 8)};
    }
    return out;
  }

  std::vector<glm::vec2> Vec2s(int accessor, const std::string& where) const {
    const View v = Access(accessor, TINYGLTF_TYPE_VEC2, where);
    if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) Fail(where, "expected float vectors");
    std::vector<glm::vec2> out(v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
      const unsigned char* p = v.data + i * v.stride;
      out[i] = {F(p), F(p + 4)};
    }
    return out;
  }

  // Used for key times, which is why the error speaks of times.
  std::vector<float> Floats(int accessor, const std::string& where) const {
    const View v = Access(accessor, TINYGLTF_TYPE_SCALAR, where);
    if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) Fail(where, "expected float times");
    std::vector<float> out(v.count);
    for (std::size_t i = 0; i < v.count; ++i) out[i] = F(v.data + i * v.stride);
    return out;
  }

  // Four floats an element, or unsigned integers read as fractions of their largest value
  // (weights may be stored either way).
  std::vector<glm::vec4> Vec4s(int accessor, int type, const std::string& where) const {
    // The type is VEC4 for weights and rotations and VEC3 for translations and scales; with VEC3
    // the fourth part keeps the 0 it is filled with here.
    const View v = Access(accessor, type, where);
    const std::size_t n = type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
    std::vector<glm::vec4> out(v.count, glm::vec4(0.0f));
    for (std::size_t i = 0; i < v.count; ++i) {
      const unsigned char* p = v.data + i * v.stride;
      for (std::size_t k = 0; k < n; ++k) switch (v.componentType) {
          case TINYGLTF_COMPONENT_TYPE_FLOAT:
            out[i][static_cast<int>(k)] = F(p + 4 * k);
            break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            // Maps the full range of a byte to 0..1, so 51 becomes 0.2 and 255 becomes 1.
            out[i][static_cast<int>(k)] = static_cast<float>(p[k]) / 255.0f;
            break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t u;
            std::memcpy(&u, p + 2 * k, sizeof u);
            out[i][static_cast<int>(k)] = static_cast<float>(u) / 65535.0f;
            break;
          }
          default:
            Fail(where, "accessor " + std::to_string(accessor) + " has an unread component type");
        }
    }
    return out;
  }

  // Widens bytes to 16 bits so that both storage forms give one type. The numbers are positions in
  // a skin's joint list, not node indices, and are checked against that list only when a node
  // pairs the mesh with a skin.
  std::vector<glm::u16vec4> Joints(int accessor, const std::string& where) const {
    const View v = Access(accessor, TINYGLTF_TYPE_VEC4, where);
    std::vector<glm::u16vec4> out(v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
      const unsigned char* p = v.data + i * v.stride;
      for (int k = 0; k < 4; ++k) switch (v.componentType) {
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            out[i][k] = p[k];
            break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            std::memcpy(&out[i][k], p + 2 * k, sizeof(std::uint16_t));
            break;
          default:
            Fail(where, "joints must be unsigned bytes or shorts");
        }
    }
    return out;
  }

  // glTF stores matrices column by column, as glm does, so column c, row r lies at byte 4 * (4 * c
  // + r): the x translation, column 3 row 0, is at byte 48.
  std::vector<glm::mat4> Mat4s(int accessor, const std::string& where) const {
    const View v = Access(accessor, TINYGLTF_TYPE_MAT4, where);
    if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) Fail(where, "expected float matrices");
    std::vector<glm::mat4> out(v.count);
    for (std::size_t i = 0; i < v.count; ++i)
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
          out[i][c][r] = F(v.data + i * v.stride + static_cast<std::size_t>(4 * (4 * c + r)));
    return out;
  }

  // Widens each index to 32 bits. Nothing here compares an index with a vertex count; Parse does
  // that before it uses them.
  std::vector<std::uint32_t> Indices(int accessor, const std::string& where) const {
    const View v = Access(accessor, TINYGLTF_TYPE_SCALAR, where);
    std::vector<std::uint32_t> out(v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
      const unsigned char* p = v.data + i * v.stride;
      switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          out[i] = *p;
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t s;
          std::memcpy(&s, p, sizeof s);
          out[i] = s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
          std::memcpy(&out[i], p, sizeof out[i]);
          break;
        default:
          Fail(where, "indices must be unsigned integers");
      }
    }
    return out;
  }

  // Gives null for a negative index, which is how a material without a texture arrives. Otherwise
  // it goes from texture to image and expands the pixels to four channels. Each call makes a new
  // Texture, so two materials naming the same image do not share one.
  std::shared_ptr<Texture> TextureOf(int index, const std::string& where) const {
    if (index < 0) return nullptr;
    if (static_cast<std::size_t>(index) >= gltf.textures.size())
      Fail(where, "texture " + std::to_string(index) + " does not exist");
    const int source = gltf.textures[static_cast<std::size_t>(index)].source;
    if (source < 0 || static_cast<std::size_t>(source) >= gltf.images.size())
      Fail(where, "texture " + std::to_string(index) + " has no image");
    const tinygltf::Image& image = gltf.images[static_cast<std::size_t>(source)];
    const int c = image.component;
    // The size must match exactly, because the loop below reads c bytes for each texel without
    // further checks.
    if (image.bits != 8 || c < 1 || c > 4 || image.width <= 0 || image.height <= 0 ||
        image.image.size() != static_cast<std::size_t>(image.width) * image.height * c)
      Fail(where, "image " + std::to_string(source) + " is not 8-bit pixels");
    const std::size_t texels = static_cast<std::size_t>(image.width) * image.height;
    std::vector<std::uint8_t> rgba(texels * 4);
    for (std::size_t i = 0; i < texels; ++i) {
      const unsigned char* p = &image.image[i * static_cast<std::size_t>(c)];
      rgba[i * 4 + 0] = p[0];
      // One or two channels mean grey, or grey with alpha, so the grey is repeated: (200, 128)
      // becomes (200, 200, 200, 128). Without an alpha channel the texel is opaque.
      rgba[i * 4 + 1] = c >= 3 ? p[1] : p[0];
      rgba[i * 4 + 2] = c >= 3 ? p[2] : p[0];
      rgba[i * 4 + 3] = c == 4 ? p[3] : (c == 2 ? p[1] : 255);
    }
    return std::make_shared<Texture>(image.width, image.height, std::move(rgba));
  }
};

// Gives the place used in mesh errors, such as mesh 2 'Coin'; the index tells apart meshes that
// share a name or have none.
std::string MeshPlace(const tinygltf::Mesh& mesh, std::size_t index) {
  return "mesh " + std::to_string(index) + " '" + mesh.name + "'";
}

// The file's right-handed space and the world's differ by a mirror in x (S): a transform M
// of the file is S M S in the world.
glm::mat4 Mirrored(glm::mat4 m) {
  // Multiplying by S on both sides negates row x and column x. The entry in both is negated twice
  // and stays, so only entries in exactly one of them change: m[3][0], the x translation, flips,
  // while m[0][0] does not.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if ((c == 0) != (r == 0)) m[c][r] = -m[c][r];
  return m;
}

// Applies the same mirror to one animation key as Parse applies to a node's resting transform; if
// the two differed, a node would jump when its animation starts. Scale has no direction, so it
// passes through unchanged.
glm::vec4 MirroredValue(ChannelTarget target, glm::vec4 v) {
  switch (target) {
    case ChannelTarget::Translation:
      return {-v.x, v.y, v.z, 0.0f};
    case ChannelTarget::Rotation:
      // As a node's rotation: the x part kept, the other axes turned the other way.
      return {v.x, -v.y, -v.z, v.w};
    case ChannelTarget::Scale:
      break;
  }
  return {v.x, v.y, v.z, 0.0f};
}

}  // namespace

// Reads the whole file and leaves its meaning to Parse. Errors carry shownName, not the path that
// was opened.
std::shared_ptr<Model> Model::Load(const std::filesystem::path& file,
                                   const std::string& shownName) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(shownName, "", "cannot be read");
  std::vector<unsigned char> bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Checked before the buffer is sized, so an oversized file costs no memory.
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes)
    throw AssetError(shownName, "", "is larger than a model may be");
  in.seekg(0);
  bytes.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // A read that ends short sets the stream's fail state, so a file cut off while being read stops
  // here.
  if (!in) throw AssetError(shownName, "", "cannot be read");
  return Parse(bytes, shownName);
}

// The order of the sections matters: nodes look at the finished meshes, while anything that refers
// to a later section is checked against the counts in the tinygltf model.
std::shared_ptr<Model> Model::Parse(const std::vector<unsigned char>& bytes,
                                    const std::string& shownName) {
  // Repeated from Load because Parse can be given bytes directly. The limit of 64 << 20 =
  // 67,108,864 also keeps the cast to unsigned int below from cutting the size.
  if (bytes.size() > kMaxFileBytes)
    throw AssetError(shownName, "", "is larger than a model may be");
  tinygltf::TinyGLTF loader;
  tinygltf::Model gltf;
  std::string err, warn;
  if (!loader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(),
                                   static_cast<unsigned int>(bytes.size())))
    throw AssetError(shownName, "", "not a readable glTF binary: " + (err.empty() ? warn : err));

  auto model = std::make_shared<Model>();
  model->shownName_ = shownName;
  Reader r{gltf, shownName};

  for (std::size_t i = 0; i < gltf.materials.size(); ++i) {
    const tinygltf::Material& m = gltf.materials[i];
    const std::string where = "material " + std::to_string(i) + " '" + m.name + "'";
    ModelMaterial out;
    out.name = m.name;
    const auto& factor = m.pbrMetallicRoughness.baseColorFactor;
    // Any other length leaves the default colour of ModelMaterial in place.
    if (factor.size() == 4) out.baseColor = glm::vec4(factor[0], factor[1], factor[2], factor[3]);
    out.baseColorTexture = r.TextureOf(m.pbrMetallicRoughness.baseColorTexture.index, where);
    model->materials_.push_back(std::move(out));
  }

  for (std::size_t i = 0; i < gltf.meshes.size(); ++i) {
    const tinygltf::Mesh& mesh = gltf.meshes[i];
    const std::string where = MeshPlace(mesh, i);
    ModelMesh out;
    out.name = mesh.name;
    // Taken from the first primitive and compared with each later one. The joint and weight lists
    // run parallel to the vertices of the whole mesh, so one unskinned primitive among skinned
    // ones would shift every entry after it.
    bool meshSkinned = false;
    for (const tinygltf::Primitive& p : mesh.primitives) {
      if (p.mode != TINYGLTF_MODE_TRIANGLES) r.Fail(where, "only triangles are drawn");
      // Gives the accessor index of a named attribute, or -1 when the primitive lacks it.
      auto attribute = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
      };
      if (attribute("POSITION") < 0) r.Fail(where, "a primitive has no positions");
      if (attribute("NORMAL") < 0) r.Fail(where, "a primitive has no normals");
      const std::vector<glm::vec3> positions = r.Vec3s(attribute("POSITION"), where);
      const std::vector<glm::vec3> normals = r.Vec3s(attribute("NORMAL"), where);
      std::vector<glm::vec2> uvs;
      if (attribute("TEXCOORD_0") >= 0) uvs = r.Vec2s(attribute("TEXCOORD_0"), where);
      // Texture coordinates may be missing altogether, but when present there must be one for each
      // position, since the vertex loop indexes all three lists with the same k.
      if (normals.size() != positions.size() || (!uvs.empty() && uvs.size() != positions.size()))
        r.Fail(where, "a primitive's attributes differ in length");
      const bool skinned = attribute("JOINTS_0") >= 0 || attribute("WEIGHTS_0") >= 0;
      if (!out.submeshes.empty() && skinned != meshSkinned)
        r.Fail(where, "skinned and unskinned primitives are mixed");
      meshSkinned = skinned;
      if (skinned) {
        if (attribute("JOINTS_0") < 0 || attribute("WEIGHTS_0") < 0)
          r.Fail(where, "a skinned primitive needs both JOINTS_0 and WEIGHTS_0");
        const std::vector<glm::u16vec4> joints = r.Joints(attribute("JOINTS_0"), where);
        const std::vector<glm::vec4> weights =
            r.Vec4s(attribute("WEIGHTS_0"), TINYGLTF_TYPE_VEC4, where);
        if (joints.size() != positions.size() || weights.size() != positions.size())
          r.Fail(where, "a primitive's attributes differ in length");
        for (std::size_t k = 0; k < weights.size(); ++k) {
          const glm::vec4 w = weights[k];
          const float sum = w.x + w.y + w.z + w.w;
          // The comparisons are written so that NaN fails them too. The sum must be clearly above
          // zero because it is the divisor below.
          if (!(w.x >= 0 && w.y >= 0 && w.z >= 0 && w.w >= 0) || !(sum > 1e-6f) ||
              !std::isfinite(sum))
            r.Fail(where, "vertex " + std::to_string(k) + " has no usable joint weights");
          out.joints.push_back(joints[k]);
          // Scales the four weights to add up to 1: (2, 1, 1, 0) has the sum 4 and becomes (0.5,
          // 0.25, 0.25, 0).
          out.weights.push_back(w / sum);
        }
      }
      std::vector<std::uint32_t> indices;
      if (p.indices >= 0) {
        indices = r.Indices(p.indices, where);
      } else {
        // Without an index list the vertices are taken in order, three to a triangle, so the list
        // 0, 1, 2, ... says the same and the code below needs no second case.
        indices.resize(positions.size());
        for (std::size_t k = 0; k < indices.size(); ++k) indices[k] = static_cast<std::uint32_t>(k);
      }
      // The winding loop below reads three indices at a time and would run past the end otherwise.
      if (indices.size() % 3 != 0) r.Fail(where, "an index count is not whole triangles");
      // A negative material passes and is stored as it is, meaning none was named.
      if (p.material >= static_cast<int>(gltf.materials.size()))
        r.Fail(where, "material " + std::to_string(p.material) + " does not exist");
      // The primitives of a mesh share one vertex list, so each one's indices are shifted by the
      // vertices already there. After a primitive of 24 vertices, the next one's index 0 becomes
      // 24.
      const auto base = static_cast<std::uint32_t>(out.vertices.size());
      if (positions.size() > std::numeric_limits<std::uint32_t>::max() - base)
        r.Fail(where, "too many vertices");
      for (std::size_t k = 0; k < positions.size(); ++k) {
        // Mirrored in x: the file is right-handed, the world left-handed.
        ModelVertex v;
        v.position = {-positions[k].x, positions[k].y, positions[k].z};
        v.normal = {-normals[k].x, normals[k].y, normals[k].z};
        // glTF counts v down from the top of the image; this turns it to count up from the bottom,
        // so 0.25 becomes 0.75.
        if (!uvs.empty()) v.uv = {uvs[k].x, 1.0f - uvs[k].y};
        out.vertices.push_back(v);
      }
      // Made before the indices are appended, so its first number is where this primitive's run
      // begins: after 36 indices, a primitive of 6 gets 36 and 6.
      ModelSubmesh sub{static_cast<std::uint32_t>(out.indices.size()),
                       static_cast<std::uint32_t>(indices.size()), p.material};
      // Compared with this primitive's own vertices, before the base is added; a later check
      // against the whole list would let an index reach into a neighbouring primitive.
      for (std::uint32_t index : indices)
        if (index >= positions.size())
          r.Fail(where, "index " + std::to_string(index) + " past the " +
                            std::to_string(positions.size()) + " vertices");
      // The mirror turns each triangle inside out: swapping two corners turns it back, so its
      // corners wind clockwise seen from outside, as this world's front faces do.
      for (std::size_t k = 0; k < indices.size(); k += 3) {
        // With a base of 24, the triangle 0, 1, 2 is stored as 24, 26, 25.
        out.indices.push_back(base + indices[k]);
        out.indices.push_back(base + indices[k + 2]);
        out.indices.push_back(base + indices[k + 1]);
      }
      out.submeshes.push_back(sub);
    }
    model->meshes_.push_back(std::move(out));
  }

  // Sized in full before the loop, because a node sets the parent of its children, which may come
  // later in the list. It also keeps the references taken below valid.
  model->nodes_.resize(gltf.nodes.size());
  for (std::size_t i = 0; i < gltf.nodes.size(); ++i) {
    const tinygltf::Node& n = gltf.nodes[i];
    const std::string where = "node " + std::to_string(i) + " '" + n.name + "'";
    ModelNode& out = model->nodes_[i];
    out.name = n.name;
    if (n.mesh >= static_cast<int>(gltf.meshes.size()))
      r.Fail(where, "mesh " + std::to_string(n.mesh) + " does not exist");
    out.mesh = n.mesh;
    if (n.skin >= static_cast<int>(gltf.skins.size()))
      r.Fail(where, "skin " + std::to_string(n.skin) + " does not exist");
    // Brings any negative number to -1, so there is one value for no skin.
    out.skin = n.skin < 0 ? -1 : n.skin;
    if (out.skin >= 0) {
      if (out.mesh < 0 || !model->meshes_[static_cast<std::size_t>(out.mesh)].skinned())
        r.Fail(where, "has a skin but no skinned mesh");
      const std::size_t joints = gltf.skins[static_cast<std::size_t>(out.skin)].joints.size();
      // Checked for each node, since only a node pairs a mesh with a skin, and skins may differ in
      // joint count. All four joints count, even one whose weight is 0.
      for (const glm::u16vec4& j : model->meshes_[static_cast<std::size_t>(out.mesh)].joints)
        for (int k = 0; k < 4; ++k)
          if (j[k] >= joints)
            r.Fail(where, "a vertex names joint " + std::to_string(j[k]) + " of a skin of " +
                              std::to_string(joints));
    }
    // Taking a matrix apart into position, rotation and scale is not done here, and ignoring it
    // would leave the node in the wrong place.
    if (n.matrix.size() == 16) r.Fail(where, "nodes placed by a matrix are not read");
    if (n.translation.size() == 3)
      out.position = {-static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                      static_cast<float>(n.translation[2])};
    // The file stores x, y, z, w, while this glm::quat constructor takes w first, hence index 3 at
    // the front.
    if (n.rotation.size() == 4)
      // The x mirror keeps a rotation's x part and turns the other axes the other way.
      out.rotation =
          glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                    -static_cast<float>(n.rotation[1]), -static_cast<float>(n.rotation[2]));
    if (n.scale.size() == 3)
      out.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                   static_cast<float>(n.scale[2])};
    for (int child : n.children) {
      if (child < 0 || static_cast<std::size_t>(child) >= gltf.nodes.size() ||
          static_cast<std::size_t>(child) == i)
        r.Fail(where, "child " + std::to_string(child) + " does not exist");
      ModelNode& c = model->nodes_[static_cast<std::size_t>(child)];
      // Refuses a second parent, and also a child listed twice by the same node, so each node has
      // at most one way up.
      if (c.parent >= 0) r.Fail(where, "child " + std::to_string(child) + " has two parents");
      c.parent = static_cast<int>(i);
      out.children.push_back(child);
    }
  }
  // A parent chain that comes back to itself is no tree.
  for (std::size_t i = 0; i < model->nodes_.size(); ++i) {
    // Climbs from each node to its root. A chain without a loop has fewer steps than there are
    // nodes, so going past that number proves a loop: with nodes 0 and 1 as each other's parent,
    // the climb is stopped at step 3.
    int at = model->nodes_[i].parent;
    for (std::size_t steps = 0; at >= 0; ++steps) {
      if (steps > model->nodes_.size())
        r.Fail("node " + std::to_string(i) + " '" + model->nodes_[i].name + "'",
               "its parents form a loop");
      at = model->nodes_[static_cast<std::size_t>(at)].parent;
    }
  }

  for (std::size_t i = 0; i < gltf.skins.size(); ++i) {
    const tinygltf::Skin& skin = gltf.skins[i];
    const std::string where = "skin " + std::to_string(i) + " '" + skin.name + "'";
    ModelSkin out;
    out.name = skin.name;
    if (skin.joints.empty()) r.Fail(where, "has no joints");
    // Joint order is kept as in the file, because vertices and inverse bind matrices both refer to
    // joints by position in this list.
    for (int joint : skin.joints) {
      if (joint < 0 || static_cast<std::size_t>(joint) >= gltf.nodes.size())
        r.Fail(where, "joint node " + std::to_string(joint) + " does not exist");
      out.joints.push_back(joint);
    }
    if (skin.inverseBindMatrices >= 0) {
      out.inverseBinds = r.Mat4s(skin.inverseBindMatrices, where);
      if (out.inverseBinds.size() != out.joints.size())
        r.Fail(where, "has " + std::to_string(out.inverseBinds.size()) +
                          " inverse bind matrices for " + std::to_string(out.joints.size()) +
                          " joints");
      // Mirrored like the nodes, so products still agree: (S A S)(S B S) is S (A B) S, as S
      // cancels itself.
      for (glm::mat4& m : out.inverseBinds) m = Mirrored(m);
    } else {
      // glTF lets a skin leave these out, meaning identity for each joint. Filling them in keeps
      // both lists the same length.
      out.inverseBinds.assign(out.joints.size(), glm::mat4(1.0f));
    }
    model->skins_.push_back(std::move(out));
  }

  for (std::size_t i = 0; i < gltf.animations.size(); ++i) {
    const tinygltf::Animation& a = gltf.animations[i];
    ModelAnimation out;
    out.name = a.name;
    for (std::size_t c = 0; c < a.channels.size(); ++c) {
      const tinygltf::AnimationChannel& ch = a.channels[c];
      const std::string where =
          "animation " + std::to_string(i) + " '" + a.name + "' channel " + std::to_string(c);
      ModelChannel channel;
      if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= gltf.nodes.size())
        r.Fail(where, "node " + std::to_string(ch.target_node) + " does not exist");
      channel.node = ch.target_node;
      const std::string nodeWhere =
          where + " (node '" + gltf.nodes[static_cast<std::size_t>(ch.target_node)].name + "')";
      // Translation and scale keys have three parts; only rotation changes this to four.
      int valueType = TINYGLTF_TYPE_VEC3;
      if (ch.target_path == "translation") {
        channel.target = ChannelTarget::Translation;
      } else if (ch.target_path == "rotation") {
        channel.target = ChannelTarget::Rotation;
        valueType = TINYGLTF_TYPE_VEC4;
      } else if (ch.target_path == "scale") {
        channel.target = ChannelTarget::Scale;
      } else {
        r.Fail(nodeWhere, "animates '" + ch.target_path + "', which is not read");
      }
      if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= a.samplers.size())
        r.Fail(nodeWhere, "sampler " + std::to_string(ch.sampler) + " does not exist");
      const tinygltf::AnimationSampler& sampler = a.samplers[static_cast<std::size_t>(ch.sampler)];
      if (sampler.interpolation == "STEP")
        channel.interpolation = ChannelInterpolation::Step;
      else if (sampler.interpolation == "LINEAR" || sampler.interpolation.empty())
        channel.interpolation = ChannelInterpolation::Linear;
      else
        r.Fail(nodeWhere, "interpolation '" + sampler.interpolation + "' is not read");
      // Sampler input holds the key times and output the values. Neither reader checks its
      // accessor against the other, so the lengths are compared below.
      channel.times = r.Floats(sampler.input, nodeWhere);
      channel.values = r.Vec4s(sampler.output, valueType, nodeWhere);
      // Needed before the length is worked out, which takes the last key time.
      if (channel.times.empty()) r.Fail(nodeWhere, "has no keys");
      if (channel.values.size() != channel.times.size())
        r.Fail(nodeWhere, "has " + std::to_string(channel.values.size()) + " values for " +
                              std::to_string(channel.times.size()) + " key times");
      // Times may repeat but not go back: 0, 0.5, 0.5, 1 passes, and 0, 0.5, 0.4 fails at key 2.
      for (std::size_t k = 0; k < channel.times.size(); ++k)
        if (!std::isfinite(channel.times[k]) || channel.times[k] < 0 ||
            (k > 0 && channel.times[k] < channel.times[k - 1]))
          r.Fail(nodeWhere, "key time " + std::to_string(k) + " is not in ascending order");
      for (glm::vec4& v : channel.values) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            !std::isfinite(v.w))
          r.Fail(nodeWhere, "a key's value is not a number");
        v = MirroredValue(channel.target, v);
        if (channel.target == ChannelTarget::Rotation) {
          // Brings the key to unit length, as a rotation must be: (0, 0, 0, 2) becomes (0, 0, 0,
          // 1). A key near zero has no direction to keep and is refused before the division.
          const float length = glm::length(v);
          if (!(length > 1e-6f)) r.Fail(nodeWhere, "a key's rotation is no rotation");
          v /= length;
        }
      }
      // The animation lasts as long as its longest channel: channels ending at 1.5 and 2 give 2.
      // Shorter channels are not padded.
      out.length = std::max(out.length, channel.times.back());
      out.channels.push_back(std::move(channel));
    }
    model->animations_.push_back(std::move(out));
  }
  return model;
}

// Names need not be unique; the first match in file order wins. The pointer leads into this model,
// so it must not be used after the model is gone. Null means no match.
const ModelAnimation* Model::FindAnimation(std::string_view name) const {
  for (const ModelAnimation& a : animations_)
    if (a.name == name) return &a;
  return nullptr;
}

// Same search as for animations: first match in file order, or null.
const ModelNode* Model::FindNode(std::string_view name) const {
  for (const ModelNode& node : nodes_)
    if (node.name == name) return &node;
  return nullptr;
}

// For callers that cannot go on without the mesh: a missing node or a node without a mesh throws
// instead of giving null. The index needs no check here, since Parse refused nodes naming a mesh
// past the list. The reference lasts as long as the model.
const ModelMesh& Model::MeshOfNode(std::string_view name) const {
  const ModelNode* node = FindNode(name);
  if (!node) throw AssetError(shownName_, "", "no node '" + std::string(name) + "'");
  if (node->mesh < 0)
    throw AssetError(shownName_, "", "node '" + std::string(name) + "' has no mesh");
  return meshes_[static_cast<std::size_t>(node->mesh)];
}

}  // namespace Quorvel::Platform

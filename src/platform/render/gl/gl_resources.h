#pragma once
// GPU copies of meshes and textures, uploaded on first use and again when their version
// changes; entries unused for a while are freed.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/gl/gl_api.h"

namespace Quorvel::Platform {

class Mesh;
class Texture;

struct GlMesh {
  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
  GLuint skinBuffer = 0;  // a skinned mesh's joints and weights (locations 7 and 8)
  GLsizei indexCount = 0;
  // The mesh's coarse triangles (CoarseIndices) follow its own in the index buffer; they are
  // its own when it has none.
  GLsizei coarseIndexCount = 0;
  std::uintptr_t coarseIndexOffset = 0;  // bytes into the index buffer
  std::uint32_t version = 0;
  std::uint64_t lastUsedFrame = 0;
};

class GlMeshCache {
 public:
  ~GlMeshCache();
  // The uploaded mesh, with its VAO's per-instance attributes (locations 3..6) reading from
  // `instanceBuffer`; a skinned mesh also gets its joints and weights (locations 7, 8).
  const GlMesh& Get(const Mesh& mesh, GLuint instanceBuffer, std::uint64_t frame);
  void EvictUnused(std::uint64_t frame, std::uint64_t keepFrames);
  std::size_t size() const { return meshes_.size(); }

 private:
  std::unordered_map<std::uint64_t, GlMesh> meshes_;
};

class GlTextureCache {
 public:
  GlTextureCache();
  ~GlTextureCache();
  // The texture's GL name; a plain white texture for nullptr.
  GLuint Get(const std::shared_ptr<Texture>& texture, std::uint64_t frame);
  void EvictUnused(std::uint64_t frame, std::uint64_t keepFrames);

 private:
  struct Entry {
    std::weak_ptr<Texture> owner;  // an expired owner means the address was reused
    GLuint id = 0;
    std::uint32_t version = 0;
    std::uint64_t lastUsedFrame = 0;
  };
  std::unordered_map<const Texture*, Entry> textures_;
  GLuint white_ = 0;
};

// A colour texture and a depth buffer to draw into; the depth is a texture when asked for
// (a pass that reads it), a render buffer otherwise.
class GlFramebuffer {
 public:
  ~GlFramebuffer();
  // Makes or remakes the buffers when the size changes.
  void Ensure(int width, int height, bool depthTexture = false);
  GLuint id() const { return framebuffer_; }
  GLuint colorTexture() const { return color_; }
  GLuint depthTexture() const { return depthIsTexture_ ? depth_ : 0; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Release();
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool depthIsTexture_ = false;
};

}  // namespace Quorvel::Platform

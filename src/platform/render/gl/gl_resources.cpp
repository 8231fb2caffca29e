/*
 * Turns meshes, textures and off-screen targets into GL objects and decides when to rebuild or
 * free them. Both caches work alike: Get finds the entry, stamps it with the frame and uploads
 * only when the stored version differs, and EvictUnused later compares that stamp with the current
 * frame. Texture uploads pass through the helpers here, which flip the rows and build the mip
 * chain on the CPU. The framebuffer class instead remakes its attachments whenever the requested
 * size or kind of depth changes. All of it, destructors included, makes GL calls and so needs a
 * current context.
 */
#include "platform/render/gl/gl_resources.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/texture.h"
#include "platform/render/coarse_indices.h"
#include "platform/render/gl/gl_dialect.h"
#include "platform/render/mesh.h"

namespace Quorvel::Platform {
namespace {

// The next mip level of an image of `channels` bytes a texel, each texel the mean of its 2x2 block
// (an odd last row or column is left out, as GL's own sizes floor). Made here, not by
// glGenerateMipmap: the software rasteriser does that with a shader it first compiles, a tenth of a
// second at start.
void Downsample(const std::uint8_t* source, int width, int height, int channels,
                std::vector<std::uint8_t>& out) {
  // Each side halves rounding down but stops at 1: 5x3 gives 2x1, and 2x1 gives 1x1.
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  out.resize(static_cast<std::size_t>(w) * h * channels);
  for (int y = 0; y < h; ++y) {
    // The clamp matters only when a side is already 1: both samples then fall on the same row,
    // which counts twice in the mean instead of being read past the end.
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      for (int c = 0; c < channels; ++c) {
        auto at = [&](int px, int py) {
          return static_cast<unsigned>(
              source[(static_cast<std::size_t>(py) * width + px) * channels + c]);
        };
        // Adding 2 before dividing rounds to the nearest value, halves up: 0, 0, 1, 1 gives (2 +
        // 2) / 4 = 1. Four texels of 255 give 1022 / 4 = 255, so the byte can't overflow.
        out[(static_cast<std::size_t>(y) * w + x) * channels + c] =
            static_cast<std::uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
      }
    }
  }
}

// The rows of an image in the opposite order: a texture keeps its top row first, GL takes the
// first row given as t = 0, the bottom of a v-up texture coordinate.
void BottomRowFirst(const Texture& texture, std::vector<std::uint8_t>& out) {
  const std::size_t row = static_cast<std::size_t>(texture.width()) * texture.bytesPerTexel();
  const int height = texture.height();
  out.resize(row * height);
  const std::uint8_t* source = texture.rgba().data();
  for (int y = 0; y < height; ++y)
    std::copy_n(source + row * (height - 1 - y), row, out.data() + row * y);
}

// Uploads the texture and its whole mip chain to the bound texture name, bottom row first, so
// that uv (0, 0) is the picture's lower left, as on meshes and canvas elements.
void UploadMipmapped(const Texture& texture) {
  // WebGL has no texture swizzle: on ES an alpha texture goes up as white with that alpha.
  const bool es = ContextIsEs();
  const bool alpha = !es && texture.format() == TextureFormat::Alpha8;
  const bool whiten = es && texture.format() == TextureFormat::Alpha8;
  const GLint internal = alpha ? GL_R8 : GL_RGBA8;
  const GLenum layout = alpha ? GL_RED : GL_RGBA;
  // Counts the channels of the data as uploaded, after any widening to RGBA; Downsample steps
  // through the pixels by it, so it must agree with `layout`.
  const int channels = whiten ? 4 : texture.bytesPerTexel();
  int width = texture.width(), height = texture.height();
  std::vector<std::uint8_t> level, next;
  BottomRowFirst(texture, level);
  if (whiten) {
    // Everything starts at 255 and only each fourth byte is overwritten, so an alpha of 64 becomes
    // 255, 255, 255, 64.
    next.assign(level.size() * 4, 255);
    for (std::size_t i = 0; i < level.size(); ++i) next[i * 4 + 3] = level[i];
    level.swap(next);
  }
  // Rows are tightly packed. Under GL's default alignment of 4, a row of five one-byte texels
  // would be read as eight bytes and the picture would skew.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, layout, GL_UNSIGNED_BYTE,
               level.data());
  // An alpha texture lives in the red channel; the swizzle makes shaders read it as (1, 1, 1,
  // red), the same as the widened ES form. The plain order is set for RGBA as well, because a
  // texture name is reused across uploads and keeps its parameters.
  if (!es) {
    const GLint swizzle[4] = {alpha ? GL_ONE : GL_RED, alpha ? GL_ONE : GL_GREEN,
                              alpha ? GL_ONE : GL_BLUE, alpha ? GL_RED : GL_ALPHA};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  // Runs down to 1x1, as the mipmapped filter needs a complete chain: 8x2 gets 4x1, 2x1 and 1x1 as
  // levels 1 to 3. Downsample takes the size of its source, so width and height shrink only after
  // it.
  for (int i = 1; width > 1 || height > 1; ++i) {
    Downsample(level.data(), width, height, channels, next);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    glTexImage2D(GL_TEXTURE_2D, i, internal, width, height, 0, layout, GL_UNSIGNED_BYTE,
                 next.data());
    // The level just made is the source of the next, and the older buffer is reused for output.
    level.swap(next);
  }
}

}  // namespace

GlMeshCache::~GlMeshCache() { EvictUnused(UINT64_MAX, 0); }

// A hit makes no GL calls, while an upload ends with no VAO bound. The returned reference points
// into the map and holds until the entry is evicted.
const GlMesh& GlMeshCache::Get(const Mesh& mesh, GLuint instanceBuffer, std::uint64_t frame) {
  GlMesh& m = meshes_[mesh.id()];
  m.lastUsedFrame = frame;
  // The VAO test tells a fresh entry from an uploaded one, since a fresh entry's version of 0
  // could equal the mesh's.
  if (m.vao && m.version == mesh.version()) return m;
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vertexBuffer);
    glGenBuffers(1, &m.indexBuffer);
  }
  // Bound before the rest because the VAO records the attribute layouts and the index buffer
  // binding that follow.
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(MeshVertex)),
               mesh.vertices().data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  // Captures whichever buffer is bound to GL_ARRAY_BUFFER at this moment, so binding the skin
  // buffer later leaves locations 0 to 2 on the vertex buffer.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  if (mesh.skinned()) {
    if (!m.skinBuffer) glGenBuffers(1, &m.skinBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.skinBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.skin().size() * sizeof(MeshSkinVertex)),
                 mesh.skin().data(), GL_STATIC_DRAW);
    const auto skinStride = static_cast<GLsizei>(sizeof(MeshSkinVertex));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, skinStride,
                          reinterpret_cast<const void*>(offsetof(MeshSkinVertex, joints)));
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, skinStride,
                          reinterpret_cast<const void*>(offsetof(MeshSkinVertex, weights)));
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // A mat4 attribute takes four consecutive locations, one per column; a divisor of 1 advances
  // them per instance rather than per vertex.
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(3 + column);
    glVertexAttribDivisor(3 + column, 1);
  }
  const std::vector<std::uint32_t> coarse = CoarseIndices(mesh);
  // Also the byte offset where the coarse indices begin: 300 own and 60 coarse indices give 1200 +
  // 240 bytes, with the coarse ones at 1200.
  const auto ownBytes = static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t));
  const auto coarseBytes = static_cast<GLsizeiptr>(coarse.size() * sizeof(std::uint32_t));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, ownBytes + coarseBytes, nullptr, GL_STATIC_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ownBytes, mesh.indices().data());
  if (!coarse.empty())
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, ownBytes, coarseBytes, coarse.data());
  // Unbound so that a later index buffer binding can't replace the one this VAO holds.
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(mesh.indices().size());
  m.coarseIndexCount = coarse.empty() ? m.indexCount : static_cast<GLsizei>(coarse.size());
  m.coarseIndexOffset = coarse.empty() ? 0 : static_cast<std::uintptr_t>(ownBytes);
  m.version = mesh.version();
  return m;
}

// With keepFrames 60 at frame 100, an entry last used at 40 stays and one from 39 goes. The
// subtraction is unsigned, so `frame` must not lie behind an entry's last use, or the difference
// wraps and the entry is dropped. UINT64_MAX empties the cache, as the destructor does.
void GlMeshCache::EvictUnused(std::uint64_t frame, std::uint64_t keepFrames) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame - it->second.lastUsedFrame > keepFrames || frame == UINT64_MAX) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vertexBuffer);
      glDeleteBuffers(1, &it->second.indexBuffer);
      if (it->second.skinBuffer) glDeleteBuffers(1, &it->second.skinBuffer);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

GlTextureCache::GlTextureCache() {
  const std::uint32_t white = 0xffffffffu;
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter expects mipmaps, and this texture has just one level.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlTextureCache::~GlTextureCache() {
  EvictUnused(UINT64_MAX, 0);
  glDeleteTextures(1, &white_);
}

// An upload leaves the texture bound on the active unit, but a hit or the white fallback binds
// nothing, so callers can't rely on the binding.
GLuint GlTextureCache::Get(const std::shared_ptr<Texture>& texture, std::uint64_t frame) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return white_;
  Entry& e = textures_[texture.get()];
  e.lastUsedFrame = frame;
  // Entries are keyed by address, and a new texture may be allocated where a destroyed one lay,
  // even with the same version; comparing the owner keeps it from getting the old picture.
  const bool sameOwner = !e.owner.expired() && e.owner.lock() == texture;
  if (e.id && sameOwner && e.version == texture->version()) return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  e.owner = texture;
  e.version = texture->version();
  // BottomRowFirst copies width x height texels without checking, so a shorter buffer would be
  // read past its end.
  if (texture->rgba().size() <
      static_cast<std::size_t>(texture->width()) * texture->height() * texture->bytesPerTexel())
    throw std::runtime_error("texture '" + texture->assetPath() + "': fewer pixels than its size");
  glBindTexture(GL_TEXTURE_2D, e.id);
  UploadMipmapped(*texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return e.id;
}

// Unlike meshes, a texture whose owner is gone is dropped at once, however recently it was used.
void GlTextureCache::EvictUnused(std::uint64_t frame, std::uint64_t keepFrames) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame == UINT64_MAX || frame - it->second.lastUsedFrame > keepFrames ||
        it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

GlFramebuffer::~GlFramebuffer() { Release(); }

// Zeroing the names and size makes a second call do nothing and forces the next Ensure to build
// anew.
void GlFramebuffer::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_ && depthIsTexture_) glDeleteTextures(1, &depth_);
  if (depth_ && !depthIsTexture_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

void GlFramebuffer::Ensure(int width, int height, bool depthTexture) {
  if (framebuffer_ && width == width_ && height == height_ && depthTexture == depthIsTexture_)
    return;
  // Must come before depthIsTexture_ changes, because Release uses the old value to choose between
  // deleting a texture and a renderbuffer.
  Release();
  depthIsTexture_ = depthTexture;
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  // Allocates storage without filling it, so the contents are undefined until something is drawn
  // or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  if (!depthTexture) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  } else {
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  }
  // Checked while the framebuffer is still bound; the default one is then restored even when the
  // check fails.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("frame buffer " + std::to_string(width) + "x" +
                             std::to_string(height) + " is not complete (status " +
                             std::to_string(status) + ")");
  // Recorded only on success: after a throw the size stays 0x0, so the next call with a real size
  // releases the incomplete buffers and tries again.
  width_ = width;
  height_ = height;
}

}  // namespace Quorvel::Platform

#pragma once
// The sun's depth map: a square depth texture that compares on sampling (a lit shader reads
// it through a sampler2DShadow, each tap filtered over 2x2 texels), drawn through its own
// frame buffer.

#include "platform/render/gl/gl_api.h"

namespace Quorvel::Platform {

class GlShadowMap {
 public:
  ~GlShadowMap();
  // Makes or remakes the map when its size changes.
  void Ensure(int resolution);
  GLuint framebuffer() const { return framebuffer_; }
  GLuint depthTexture() const { return depth_; }
  int resolution() const { return resolution_; }

 private:
  void Release();
  GLuint framebuffer_ = 0, depth_ = 0;
  int resolution_ = 0;
};

}  // namespace Quorvel::Platform

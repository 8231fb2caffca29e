/*
 * Owns a depth texture and the frame buffer that draws into it, both made on the first Ensure and
 * remade when another size is asked for. Release serves the destructor and each remake, so a
 * current GL context is needed wherever a made map is resized or destroyed.
 */
#include "platform/render/gl/gl_shadow_map.h"

#include <stdexcept>
#include <string>

#include "platform/render/gl/gl_dialect.h"

namespace Quorvel::Platform {

GlShadowMap::~GlShadowMap() { Release(); }

void GlShadowMap::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (depth_) glDeleteTextures(1, &depth_);
  // Zeroed handles make a second Release do nothing.
  framebuffer_ = depth_ = 0;
  resolution_ = 0;
}

void GlShadowMap::Ensure(int resolution) {
  if (framebuffer_ && resolution == resolution_) return;
  Release();
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (ContextIsEs()) {
    // OpenGL ES 3.0 and WebGL 2 have no border colour: outside the map takes its edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    // Outside the map is lit: the border is the farthest depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  }
  // Sampling yields a comparison, not a depth: a reference of 0.4 against a stored 0.6 passes (0.4
  // <= 0.6) and gives 1, lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  const GLenum none = GL_NONE;  // glDrawBuffer is not in OpenGL ES
  // With no colour attachment, drawing and reading colour are turned off; desktop GL may otherwise
  // call the frame buffer incomplete.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("shadow map " + std::to_string(resolution) +
                             " texels square: its frame buffer is not complete (status " +
                             std::to_string(status) + ")");
  // Recorded only after the check: when that throws, the size is still 0 from Release, so the next
  // Ensure frees the handles and tries again.
  resolution_ = resolution;
}

}  // namespace Quorvel::Platform

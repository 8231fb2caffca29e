#pragma once
// A linked GLSL program with its active uniforms listed once at link time, so materials can
// be bound by property name without asking the driver each draw.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/gl/gl_api.h"

namespace Quorvel::Platform {

class GlProgram {
 public:
  // Materials' samplers take units from 0 up (samplerCount()); a depth-comparing sampler reads
  // the sun's shadow map, which the back end keeps bound on this unit for the whole frame.
  static constexpr int kShadowMapUnit = 7;

  struct Uniform {
    std::string name;
    GLint location = -1;
    GLenum type = 0;
    int textureUnit = -1;  // samplers only
  };

  // Compiles and links. Throws std::runtime_error naming the program, the stage and the
  // driver's log when a stage does not compile or the program does not link.
  GlProgram(std::string name, std::string_view vertexSource, std::string_view fragmentSource);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  const std::string& name() const { return name_; }
  GLuint id() const { return id_; }
  void Use() const { glUseProgram(id_); }

  // nullptr when the program has no such active uniform (the compiler drops unused ones).
  const Uniform* Find(std::string_view uniformName) const;
  const std::vector<Uniform>& uniforms() const { return uniforms_; }
  int samplerCount() const { return samplers_; }

  // Setters that ignore a uniform the program lacks. The program must be in use.
  void Set(std::string_view uniformName, float v) const;
  void Set(std::string_view uniformName, const glm::vec2& v) const;
  void Set(std::string_view uniformName, const glm::vec3& v) const;
  void Set(std::string_view uniformName, const glm::vec4& v) const;
  void Set(std::string_view uniformName, const glm::mat4& v) const;
  // The first `count` matrices of a uniform array ("uJoints" sets "uJoints[0]" on).
  void Set(std::string_view arrayName, const glm::mat4* v, int count) const;

 private:
  std::string name_;
  GLuint id_ = 0;
  std::vector<Uniform> uniforms_;  // sorted by name
  int samplers_ = 0;
};

}  // namespace Quorvel::Platform

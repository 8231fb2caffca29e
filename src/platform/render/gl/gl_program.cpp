/*
 * Compiles two shader stages, links them and records the program's active uniforms, sorted by
 * name. The constructor also gives the samplers their texture units, so a draw has only to bind
 * textures to them. After that Find is a binary search over the stored list, and the Set overloads
 * use it to write to whichever program is in use, so Use comes first.
 */
#include "platform/render/gl/gl_program.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "platform/render/gl/gl_dialect.h"

namespace Quorvel::Platform {
namespace {

std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the closing zero and may be 0, so at least one byte is kept; the
  // string is then cut at the first zero.
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

GLuint Compile(const std::string& program, GLenum stage, std::string_view source) {
  const GLuint shader = glCreateShader(stage);
  // The text is put into the context's dialect here, so callers pass the 330 core source in either
  // case.
  const std::string compiled = ShaderForContext(source);
  const GLchar* text = compiled.data();
  const GLint length = static_cast<GLint>(compiled.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log is read before the shader is deleted, as it goes with the shader.
    const std::string log = ShaderLog(shader);
    glDeleteShader(shader);
    throw std::runtime_error("shader '" + program + "': the " +
                             (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             " stage does not compile:\n" + log);
  }
  return shader;
}

bool IsSampler(GLenum type) {
  return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_3D;
}

}  // namespace

GlProgram::GlProgram(std::string name, std::string_view vertexSource,
                     std::string_view fragmentSource)
    : name_(std::move(name)) {
  const GLuint vs = Compile(name_, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = 0;
  try {
    fs = Compile(name_, GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the vertex shader is freed by
    // hand.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here and go with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = ProgramLog(id_);
    glDeleteProgram(id_);
    throw std::runtime_error("shader '" + name_ + "': the program does not link:\n" + log);
  }

  GLint count = 0, maxLength = 0;
  glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(id_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  std::string buffer(static_cast<std::size_t>(maxLength + 1), '\0');
  // glUniform1i writes to the program in use, so it must be bound while the sampler units are set.
  glUseProgram(id_);
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(id_, static_cast<GLuint>(i), maxLength, &length, &size, &type,
                       buffer.data());
    Uniform u{std::string(buffer.data(), static_cast<std::size_t>(length)), -1, type, -1};
    u.location = glGetUniformLocation(id_, u.name.c_str());
    if (IsSampler(type)) {
      u.textureUnit = samplers_++;
      glUniform1i(u.location, u.textureUnit);
    } else if (type == GL_SAMPLER_2D_SHADOW) {
      // Not counted in samplers_, so samplerCount() covers just the units handed out from 0 up.
      u.textureUnit = kShadowMapUnit;
      glUniform1i(u.location, u.textureUnit);
    }
    uniforms_.push_back(std::move(u));
  }
  glUseProgram(0);
  // Find's binary search relies on this order.
  std::sort(uniforms_.begin(), uniforms_.end(),
            [](const Uniform& a, const Uniform& b) { return a.name < b.name; });
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

const GlProgram::Uniform* GlProgram::Find(std::string_view uniformName) const {
  auto it = std::lower_bound(uniforms_.begin(), uniforms_.end(), uniformName,
                             [](const Uniform& u, std::string_view n) { return u.name < n; });
  // lower_bound gives the first name not below the one asked for, so it must still be compared.
  return it != uniforms_.end() && it->name == uniformName ? &*it : nullptr;
}

void GlProgram::Set(std::string_view n, float v) const {
  if (const Uniform* u = Find(n)) glUniform1f(u->location, v);
}
void GlProgram::Set(std::string_view n, const glm::vec2& v) const {
  if (const Uniform* u = Find(n)) glUniform2fv(u->location, 1, glm::value_ptr(v));
}
void GlProgram::Set(std::string_view n, const glm::vec3& v) const {
  if (const Uniform* u = Find(n)) glUniform3fv(u->location, 1, glm::value_ptr(v));
}
void GlProgram::Set(std::string_view n, const glm::vec4& v) const {
  if (const Uniform* u = Find(n)) glUniform4fv(u->location, 1, glm::value_ptr(v));
}
void GlProgram::Set(std::string_view n, const glm::mat4& v) const {
  if (const Uniform* u = Find(n)) glUniformMatrix4fv(u->location, 1, GL_FALSE, glm::value_ptr(v));
}

void GlProgram::Set(std::string_view arrayName, const glm::mat4* v, int count) const {
  if (count <= 0) return;
  // GL lists an array under its first element's name, and count matrices are written from there
  // on.
  if (const Uniform* u = Find(std::string(arrayName) + "[0]"))
    glUniformMatrix4fv(u->location, count, GL_FALSE, glm::value_ptr(v[0]));
}

}  // namespace Quorvel::Platform

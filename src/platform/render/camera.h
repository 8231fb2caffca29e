#pragma once
// Camera: a perspective view from its object, looking along the object's forward (+z) with
// its up. The renderer draws with viewMatrix() and projectionMatrix(); WorldToScreenPoint
// uses the same two, so a projected point lands on the pixel where it is drawn.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Camera final : public Component {
  QUORVEL_COMPONENT(Camera)

 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  // World to view space (x right, y up, z forward); the object's scale is ignored.
  glm::mat4 viewMatrix() const;
  // The view of a camera standing at `position` turned by `rotation`.
  static glm::mat4 ViewAt(const glm::vec3& position, const glm::quat& rotation);
  // View to clip space for the given width / height; depth to -1..1 (OpenGL).
  glm::mat4 projectionMatrix(float aspect) const;

  // Pixels on a screen of the given size, origin at the lower left; z is the distance in
  // front of the camera along its forward axis (negative behind it).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world, int screenWidth, int screenHeight) const;
  // On the running engine's Screen.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

  void Fields(FieldVisitor& v) override {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
  }

 protected:
  // An enabled camera is known to the render system, which looks among them for the main one.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Quorvel::Platform

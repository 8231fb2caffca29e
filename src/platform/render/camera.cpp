/*
 * Turns the object's pose and the lens fields into view and projection matrices, and runs a world
 * point through both to get pixels. The overload without a size takes it from the current Screen.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/kernel/screen.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

glm::mat4 Camera::viewMatrix() const {
  return ViewAt(transform().position(), transform().rotation());
}

glm::mat4 Camera::ViewAt(const glm::vec3& position, const glm::quat& rotation) {
  // A camera's view is the inverse of its own placement, turn first and then move: an unturned
  // camera at z = -10 sees the world origin at view z = 10.
  return glm::inverse(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation));
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  // Left-handed: view space looks down +z, as this engine's forward does.
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int screenWidth,
                                     int screenHeight) const {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = projectionMatrix(w / h) * view;
  // Behind the camera the division mirrors the point, as common engines report it.
  const float inverseW = clip.w != 0 ? 1.0f / clip.w : 0.0f;
  const glm::vec2 ndc(clip.x * inverseW, clip.y * inverseW);
  // Maps -1..1 to pixels: on an 800 wide screen an ndc.x of 0.5 gives 600.
  return {(ndc.x + 1) * 0.5f * w, (ndc.y + 1) * 0.5f * h, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const Screen& screen = Screen::Current();
  return WorldToScreenPoint(world, screen.width(), screen.height());
}

}  // namespace Quorvel::Platform

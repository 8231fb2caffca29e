#pragma once
// Euler angles in degrees, with the engine convention: rotation applied about z, then x,
// then y (so q = Ry * Rx * Rz).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Quorvel::Platform {

glm::quat EulerToQuat(const glm::vec3& degrees);
// Angles in [0, 360), like the engine reports them.
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace Quorvel::Platform

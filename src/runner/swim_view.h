#pragma once
// The swim finale's view. Seen from the rig behind the runner, the board row stands edge-on at
// the screen's edge and the board being swum to is hidden; so for that finale the camera takes
// a shot of its own: turned towards the side the boards' faces look to, pitched down a little,
// and as close as keeps the runner and every board it can still reach inside the view.
//
// The camera only: the rig keeps its own course (and its trigger that switches the underwater
// look on), and nothing here feeds back into play.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace Quorvel::Behaviour {

struct CameraPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
};

struct SwimView {
  // How far the view turns from the swim's direction towards the boards' faces, and down.
  static constexpr float kSideDegrees = 48.0f;
  static constexpr float kPitchDegrees = 8.0f;
  // Framed points stay within this share of the half-width and half-height of the view.
  static constexpr float kMargin = 0.82f;

  // The pose framing `points`. `along`: the swim's horizontal direction; `side`: horizontal,
  // from the board row towards the runner's lane (the way the boards' faces look).
  static CameraPose Frame(const std::vector<glm::vec3>& points, glm::vec3 along, glm::vec3 side,
                          float fovDegrees, float aspect);

  // Where a point lands in a camera's view, -1..1 across and up (a point behind the camera
  // gives a z of 0 or less).
  static glm::vec3 ViewPoint(const CameraPose& pose, glm::vec3 point, float fovDegrees,
                             float aspect);
  // Whether the point is in front of the camera and within `limit` of the view's edges.
  static bool InView(const CameraPose& pose, glm::vec3 point, float fovDegrees, float aspect,
                     float limit = 1.0f);
};

}  // namespace Quorvel::Behaviour

/*
 * Adds each change in the followed transform's Euler angles to its own rotation, starting from the
 * angles stored at creation.
 */
#include "runner/light_behaviour.h"

#include "platform/scene/euler.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace Quorvel::Behaviour {

void LightBehaviour::OnCreate() {
  Platform::GameObject* runner = gameObject().scene().FindWithTag("Player");
  Follow = runner ? runner->transform().parent() : nullptr;
  if (Platform::Transform* follow = Follow.get()) last = follow->eulerAngles();
}

void LightBehaviour::OnUpdate() {
  Platform::Transform* follow = Follow.get();
  if (!follow) return;
  const glm::vec3 e = follow->eulerAngles();
  const glm::vec3 d = e - last;
  // A change under 1e-5 degrees is skipped without updating last, so slow turning adds up until it
  // counts.
  if (glm::dot(d, d) < 1e-10f) return;
  transform().SetRotation(Platform::EulerToQuat(transform().eulerAngles() + d));
  last = e;
}

}  // namespace Quorvel::Behaviour

/*
 * Copies, destroys, re-parents and preserves scene objects by handing each job to the engine; all
 * but the destroying call return the object, so calls can be chained.
 */
#include "core/extend.h"
#include "platform/scene/euler.h"
#include "platform/scene/instantiate.h"
#include "platform/scene/scene.h"

namespace Quorvel::Util::Tools {

using Platform::GameObject;
using Platform::Transform;

GameObject& Extend::Instantiate(const GameObject& obj) {
  GameObject& clone = Platform::Instantiate(obj);
  // Clones are looked up by their template's name, so they keep it without a suffix.
  clone.SetName(obj.name());
  return clone;
}

GameObject& Extend::Instantiate(const GameObject& obj, const glm::vec3& position,
                                const glm::vec3& rotation) {
  return Platform::Instantiate(obj, position, Platform::EulerToQuat(rotation));
}

// The object's own scene does the work, so the caller needs no scene at hand.
void Extend::Destory(GameObject& obj, float time) { obj.scene().Destroy(obj, time); }

GameObject& Extend::SetParent(GameObject& child, Transform& parent) {
  child.transform().SetParent(&parent, true);
  return child;
}

GameObject& Extend::SetParent(GameObject& child, GameObject& parent, bool isUI) {
  // The flag is inverted on the way: isUI true passes false, while the overload taking a Transform
  // passes true every time.
  child.transform().SetParent(&parent.transform(), !isUI);
  return child;
}

GameObject& Extend::DontDestory(GameObject& go) {
  go.scene().KeepAlive(go);
  return go;
}

}  // namespace Quorvel::Util::Tools

/*
 * Builds a window's scene object from its declared template, then switches, searches or destroys
 * that object. Awake needs the window to be registered in UIDataManager already, because the
 * template path is read from there, and it fills the two references that the other methods work
 * through. Show and Hide act at once or hand over to DelayShow.
 */
#include "ui/ui_component.h"

#include <stdexcept>
#include <string>

#include "core/coroutine/delayed_call.h"
#include "core/extend.h"
#include "platform/scene/scene.h"
#include "ui/ui_data_manager.h"

namespace Quorvel::UIFramework {

using Platform::GameObject;
using Platform::MissingReferenceError;
using Util::Tools::Extend;

void UIComponent::Awake() {
  GameObject* canvas = Platform::Scene::Active().Find(kCanvasName);
  // A missing canvas is only logged here; the throw waits until the declaration and the template
  // have been checked, so their errors come first.
  if (!canvas)
    Extend::Log(
        Extend::StringColor(std::string(kCanvasName) + " dont find", glm::vec4(1, 0, 0, 1)));

  const Data::WinData* data = Manager::UIDataManager::Instance().GetUIData(*this);
  if (!data)
    throw MissingReferenceError("UIComponent: " + ToString() + " has no window declaration");
  GameObject* prefab = Extend::Load<GameObject>(data->path);
  if (!prefab)
    throw MissingReferenceError("UIComponent: " + ToString() + " has no template at '" +
                                data->path + "'");
  if (!canvas)
    throw MissingReferenceError("UIComponent: " + ToString() + " cannot be hung: no active '" +
                                std::string(kCanvasName) + "' in the scene");

  GameObject& copy = Extend::Instantiate(*prefab);
  Extend::SetParent(copy, *canvas, true);
  // Both references are set last, so a throw further up leaves them as they were.
  gameObject_ = &copy;
  transform_ = &copy.transform();
}

void UIComponent::Show(float time) {
  if (time == 0) {
    gameObject_.Require().SetActive(true);
    return;
  }
  DelayShow(true, time);
}

void UIComponent::Hide(float time) {
  if (time == 0) {
    gameObject_.Require().SetActive(false);
    return;
  }
  DelayShow(false, time);
}

void UIComponent::DelayShow(bool active, float time) {
  // Captures the object reference and not this, so the delayed call does not depend on the window
  // still being there.
  Coroutine::DelayedCall::Start(time, [object = gameObject_, active] {
    // A window destroyed meanwhile has nothing left to switch.
    if (GameObject* live = object.get()) live->SetActive(active);
  });
}

void UIComponent::Destory() {
  if (GameObject* live = gameObject_.get()) Extend::Destory(*live, 0);
}

GameObject& UIComponent::ChildObject(std::string_view path) const {
  Platform::Transform* found = transform_.Require().Find(path);
  if (!found) MissingChild(path, "GameObject");
  return found->gameObject();
}

void UIComponent::MissingChild(std::string_view path, std::string_view type) const {
  // Read with get and not Require, so that an empty reference still yields this message, with "?"
  // for the name.
  const GameObject* object = gameObject_.get();
  throw MissingReferenceError("UIComponent: " + ToString() + " finds no " + std::string(type) +
                              " at '" + std::string(path) + "' under '" +
                              (object ? object->name() : std::string("?")) + "'");
}

}  // namespace Quorvel::UIFramework

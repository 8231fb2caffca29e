#pragma once
// UIComponent: a window that owns one scene object, a copy of its template hung under the
// scene's "Canvas". Awake (the creation routine) makes the copy from the template path of the
// window's declaration; Show and Hide switch the object on and off, at once for a time of 0
// and otherwise after that many seconds of the game's scheduler (not cancellable).
//
// Windows are made and held by the registry as shared objects. Their bus and click listeners
// are bound through Listener / OnClick below, which hold the window weakly, so a listener of
// a window that is gone does nothing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/message/msg_deletege.h"
#include "platform/gui/button.h"
#include "platform/log/assert.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "platform/scene/transform.h"
#include "ui/ui_base.h"

namespace Quorvel::UIFramework {

class UIComponent : public UIBase {
 public:
  UIComponent() = default;

  // The window's scene object and its transform; empty until Awake.
  Platform::GameObject* gameObject() const { return gameObject_.get(); }
  Platform::Transform* transform() const { return transform_.get(); }

  void Awake() override;
  virtual void Show(float time = 0);
  virtual void Hide(float time = 0);
  virtual void Destory();

  // Waits `time` seconds, then sets the object's active flag to `active`.
  void DelayShow(bool active, float time);

  // Name of the scene object the windows hang under.
  static constexpr std::string_view kCanvasName = "Canvas";

 protected:
  // The T component of the child at `path` under the window's object; MissingReferenceError
  // naming the window and the path when there is none.
  template <class T>
  T& Child(std::string_view path) const {
    Platform::Transform& root = transform_.Require();
    Platform::Transform* found = path.empty() ? &root : root.Find(path);
    T* component = found ? found->gameObject().GetComponent<T>() : nullptr;
    if (!component) MissingChild(path, T::kTypeName);
    return *component;
  }
  Platform::GameObject& ChildObject(std::string_view path) const;

  // This window, held weakly (for delayed actions and tween completions).
  template <class W>
  std::weak_ptr<W> WeakSelf() {
    return SharedSelf<W>();
  }

  // A bus listener that calls `method` on this window while it exists.
  template <class W>
  Message::MsgDeletege Listener(void (W::*method)(const Message::Msg&)) {
    std::weak_ptr<W> self = SharedSelf<W>();
    return Message::MsgDeletege::From([self, method](const Message::Msg& msg) {
      if (auto live = self.lock()) ((*live).*method)(msg);
    });
  }
  // Subscribes `method` to `button`'s click while this window and the button exist.
  template <class W>
  void OnClick(Platform::Button& button, void (W::*method)()) {
    std::weak_ptr<W> self = SharedSelf<W>();
    button.onClick.AddListener(button, [self, method] {
      if (auto live = self.lock()) ((*live).*method)();
    });
  }

 private:
  template <class W>
  std::shared_ptr<W> SharedSelf() {
    auto self = std::dynamic_pointer_cast<W>(weak_from_this().lock());
    // Only the registry makes windows, and it holds each one shared.
    QUORVEL_ASSERT(self, "UIComponent: " + ToString() +
                             " binds listeners but is not held by the window registry");
    return self;
  }
  [[noreturn]] void MissingChild(std::string_view path, std::string_view type) const;

  Platform::Ref<Platform::GameObject> gameObject_;
  Platform::Ref<Platform::Transform> transform_;
};

}  // namespace Quorvel::UIFramework

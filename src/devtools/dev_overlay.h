#pragma once
// DevOverlay: the developer overlay, toggled with F1 (also while paused). It shows frames per
// second, the run state, the way, the runner's growth and stage, the last messages on the bus
// and an inspector of a selected object: its components, each listed from its declared fields.
// Drawn through the engine's developer UI, with the engine's developer tools (--dev) only;
// in runs without a window or without them it draws nothing and listens to nothing. Works wherever
// a scene object carries it.

#include <memory>

#include "devtools/message_log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/ref.h"

namespace Quorvel::Devtools {

class DevOverlay final : public Platform::Component {
  QUORVEL_COMPONENT(DevOverlay)

 public:
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  const MessageLog& messages() const { return *log_; }
  Platform::Ref<Platform::GameObject> selected;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Draw();
  void DrawRun();
  void DrawMessages();
  void DrawTree(Platform::GameObject& object);
  void DrawInspector();

  std::unique_ptr<MessageLog> log_ = std::make_unique<MessageLog>();
  bool visible_ = false;
  int panel_ = 0;
};

}  // namespace Quorvel::Devtools

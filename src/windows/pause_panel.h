#pragma once
// PausePanel: the pause window, in the look of the game's other windows: the frozen frame under
// a veil, a ribbon saying the game is paused, and Resume and Quit buttons (Esc resumes too;
// the tap keys do not, since the run would take the same press). It is the pause control's view
// (platform/shell): shown when the game pauses, hidden when it resumes. It sits on a canvas of its
// own that takes the pointer while the game is paused.
//
// Put on the pause canvas; its child "Panel" is the window, with buttons "Panel/Resume" and
// "Panel/Quit".

#include "platform/scene/component_registry.h"

namespace Quorvel::UIFramework {

class PausePanel final : public Platform::Component {
  QUORVEL_COMPONENT(PausePanel)

 public:
  void Show(bool paused);
  bool shown() const;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace Quorvel::UIFramework

#pragma once
// LevelProgress: the running HUD's bar of how far the runner has come along the level's path,
// empty at the start position and full at the path's end. It reads the runner's path follower
// whenever it is shown and every frame after, so a retry or a new level, which put the runner
// back at the start, empty it again. It only reads: nothing of the run depends on it.
//
// Put on the bar's object; its child "Fill" carries the filled Image that shows the share.

#include "platform/gui/image.h"
#include "platform/path/path_follower.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/ref.h"

namespace Quorvel::UIFramework {

class LevelProgress final : public Platform::Component {
  QUORVEL_COMPONENT(LevelProgress)

 public:
  // The share of the walk done at a relative path position, 0..1.
  static float Share(float relativePosition);

  // The fill shown now; 0 without a fill image.
  float shown() const;

 protected:
  void OnEnable() override { Follow(); }
  void OnUpdate() override { Follow(); }

 private:
  void Follow();

  Platform::Ref<Platform::Image> fill_;
  Platform::Ref<Platform::PathFollower> follower_;
};

}  // namespace Quorvel::UIFramework

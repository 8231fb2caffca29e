#pragma once
// PathFollower: carries its object along a bound SplinePath at `speed` world units per second
// of scaled time (a time scale of 0 stops it), facing along the path's tangent with world up.
//
// It is a component with a per-frame step rather than an engine system: it then follows its
// object's activity and enabling like any other behaviour, and runs in the update pass in
// creation order, so the scripts that read its relative position see this frame's value when
// they were created after it.
//
// The relative position 0..1 is settable; it clamps at 1 (and 0) and stays there. Unbinding
// the path leaves the object where it is. The object's direct children are the carried ones:
// their sideways offset (local x) is kept within ±offsetRadius while a path is bound.

#include "platform/path/spline_path.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class PathFollower final : public Component {
  QUORVEL_COMPONENT(PathFollower)

 public:
  float speed = 0;  // world units per second, along the path

  SplinePath* path() const { return path_.get(); }
  // Binds and places the object on the path at the current relative position; nullptr
  // unbinds and leaves the object where it is.
  void SetPath(SplinePath* path);

  float relativePosition() const { return relative_; }
  // Clamped to 0..1; places the object at once when a path is bound.
  void SetRelativePosition(float relative);

  float offsetRadius() const { return offsetRadius_; }
  // Negative radii count as 0; carried children outside the new band are pulled in at once.
  void SetOffsetRadius(float radius);

  void Fields(FieldVisitor& v) override {
    v("path", path_);
    v("speed", speed);
    v("relativePosition", relative_);
    v("offsetRadius", offsetRadius_);
  }

 protected:
  void OnUpdate() override;

 private:
  void Place();
  void ClampChildren();

  Ref<SplinePath> path_;
  float relative_ = 0;
  float offsetRadius_ = 0;
};

}  // namespace Quorvel::Platform

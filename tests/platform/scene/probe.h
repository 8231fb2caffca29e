#pragma once
// Components that write down the steps they receive, for lifecycle tests.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/gizmos.h"

namespace Quorvel::Testing {

using Platform::Component;
using Platform::FieldVisitor;
using Platform::GameObject;
using Platform::Ref;
using Platform::Transform;

// One journal for all probes of a test: "name:step" in call order.
std::vector<std::string>& Journal();

class Probe : public Component {
  QUORVEL_COMPONENT(Probe)

 public:
  std::string label = "probe";
  int count = 0;
  Ref<GameObject> target;
  Ref<Transform> targetTransform;
  std::vector<Ref<GameObject>> list;

  void Fields(FieldVisitor& v) override {
    v("label", label);
    v("count", count);
    v("target", target);
    v("targetTransform", targetTransform);
    v("list", list);
  }

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* step) { Journal().push_back(label + ":" + step); }
};

// No per-frame step: it must never join the update list.
class QuietProbe : public Component {
  QUORVEL_COMPONENT(QuietProbe)

 protected:
  void OnCreate() override { Journal().push_back("quiet:create"); }
};

class Thrower : public Component {
  QUORVEL_COMPONENT(Thrower)

 protected:
  void OnUpdate() override { throw std::runtime_error("boom"); }
};

// Draws a sphere where it stands.
class GizmoProbe : public Component {
  QUORVEL_COMPONENT(GizmoProbe)

 public:
  void OnDrawGizmos(Platform::Gizmos& gizmos) override {
    gizmos.DrawWireSphere(transform().position(), 1.0f);
  }
};

// Switches its first child off in its creation step.
class Hider : public Component {
  QUORVEL_COMPONENT(Hider)

 protected:
  void OnCreate() override { transform().GetChild(0).gameObject().SetActive(false); }
};

}  // namespace Quorvel::Testing

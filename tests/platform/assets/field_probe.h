/*
 * Fields passes the probe's members to a visitor under their JSON keys, so a test can load a
 * prefab and compare each member with what the file holds. OnCreate logs to a list shared by all
 * probes, which shows which objects ran creation and in what order.
 */
#pragma once
// A component with one field of every kind the prefab reader knows.

#include <string>
#include <vector>

#include "platform/assets/texture.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Testing {

using namespace Platform;

// Neither value is 0, so a zeroed way matches no enumerator.
enum class ProbeWay : int { Fly = 201, Swim = 202 };

struct ProbeBoard {
  int multiplier = 1;
  std::string label;
  void Fields(FieldVisitor& v) {
    v("multiplier", multiplier);
    v("label", label);
  }
};

class FieldProbe : public Component {
  QUORVEL_COMPONENT(FieldProbe)

 public:
  int point = 0;
  float speed = 0;
  std::string title;
  glm::vec3 offset{0};
  glm::vec4 tint{1};
  ProbeWay way = ProbeWay::Fly;
  Ref<GameObject> self;
  Ref<Transform> frame;
  Ref<GameObject> templateObject;
  Ref<FieldProbe> probe;
  std::vector<Ref<Transform>> anchors;
  ProbeBoard board;
  std::shared_ptr<Texture> picture;
  std::vector<std::string> created;  // not a field: what OnCreate saw

  void Fields(FieldVisitor& v) override {
    v("point", point);
    v("speed", speed);
    v("title", title);
    v("offset", offset);
    v("tint", tint);
    v("way", way);
    v("self", self);
    v("frame", frame);
    // The key differs from the member's name because template is a C++ keyword.
    v("template", templateObject);
    v("probe", probe);
    v("anchors", anchors);
    v("board", board);
    v("picture", picture);
  }

  // One list serves the whole process, so entries stay until a caller clears them.
  static std::vector<std::string>& CreationOrder() {
    static std::vector<std::string> order;
    return order;
  }

 protected:
  // The title must be filled in before creation runs, or the entry would be empty.
  void OnCreate() override { CreationOrder().push_back(title); }
};

}  // namespace Quorvel::Testing

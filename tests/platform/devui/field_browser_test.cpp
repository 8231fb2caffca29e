// The inspector reads a component through its declared fields: every kind of field, in
// declaration order, nested structs and lists one level deeper.

#include "platform/devui/field_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// The explicit values keep an enumerator's number apart from its position: Keen must read as 7,
// not as 1.
enum class Mood { Calm = 3, Keen = 7 };

// Not a component: it only offers a Fields method, which is enough for the inspector to descend
// into it.
struct Gait {
  float stride = 0.5f;
  int steps = 2;
  void Fields(FieldVisitor& v) {
    v("stride", stride);
    v("steps", steps);
  }
};

class Inspected final : public Component {
  QUORVEL_COMPONENT(Inspected)
 public:
  bool on = true;
  int count = 42;
  float speed = 2.5f;
  std::string label = "hi";
  glm::vec3 offset{1, 2, 3};
  Mood mood = Mood::Keen;
  Ref<GameObject> target;
  std::shared_ptr<Material> look;
  std::vector<int> marks{4, 5};
  Gait gait;

  // The order of these calls is the order of the inspector's rows. The destroyed-target test finds
  // "target" at index 6, so a field added before it shifts that index.
  void Fields(FieldVisitor& v) override {
    v("on", on);
    v("count", count);
    v("speed", speed);
    v("label", label);
    v("offset", offset);
    v("mood", mood);
    v("target", target);
    v("look", look);
    v("marks", marks);
    v("gait", gait);
  }
};

using InspectorTest = Testing::EngineTest;

TEST_F(InspectorTest, ListsEveryDeclaredFieldWithItsValue) {
  GameObject& object = GameObject::Create("Probe");
  Inspected& c = object.AddComponent<Inspected>();
  c.target = Ref<GameObject>(GameObject::Create("Goal"));
  c.look = std::make_shared<Material>();

  struct Row {
    std::string name, value;
    int depth;
    // The defaulted comparison lets the whole lists be compared at once, so a missing, extra or
    // misplaced row fails as well as a wrong value.
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
  for (const InspectedField& f : InspectFields(c)) rows.push_back({f.name, f.value, f.depth});
  // A list's own row shows its element count and a nested struct's row has an empty value; their
  // contents follow directly at depth 1.
  const std::vector<Row> expected = {
      {"on", "true", 0},
      {"count", "42", 0},
      {"speed", "2.5", 0},
      {"label", "\"hi\"", 0},
      {"offset", "(1, 2, 3)", 0},
      {"mood", "7", 0},
      {"target", "Goal", 0},
      {"look", "(made in code)", 0},
      {"marks", "[2]", 0},
      {"[0]", "4", 1},
      {"[1]", "5", 1},
      {"gait", "", 0},
      {"stride", "0.5", 1},
      {"steps", "2", 1},
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(InspectorTest, ADestroyedTargetReadsAsNone) {
  GameObject& object = GameObject::Create("Probe");
  Inspected& c = object.AddComponent<Inspected>();
  GameObject& goal = GameObject::Create("Goal");
  c.target = Ref<GameObject>(goal);
  // Destroyed at once, with no engine step in between, so the reference has to notice by itself
  // that its target is gone.
  scene().DestroyImmediate(goal);
  const auto fields = InspectFields(c);
  // An assertion that ends the test here, because the lines below index element 6.
  ASSERT_GT(fields.size(), 6u);
  EXPECT_EQ(fields[6].name, "target");
  EXPECT_EQ(fields[6].value, "none (GameObject)");
}

}  // namespace
}  // namespace Quorvel::Platform

/*
 * Flattens a component's fields into rows of name, value text and depth. InspectFields hands a
 * Lister to the component, which reports each field to Visit; the variant then picks the Add
 * overload for its type. Lists and structs put down a heading row and send their contents back
 * through the same visitor one level deeper, so nesting is shown by depth alone. Values are copied
 * as text and do not follow later changes.
 */
#include "platform/devui/field_browser.h"

#include <fmt/format.h>

#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {
namespace {

// Tries the most telling label first: the object's name, then the owner's name with the component
// type, then the declared target type name if the target is neither.
std::string RefText(const ObjectRefField& f) {
  Object* target = f.ref->object();
  if (!target) return fmt::format("none ({})", f.targetName);
  if (auto* object = dynamic_cast<GameObject*>(target)) return object->name();
  if (auto* component = dynamic_cast<Component*>(target))
    return fmt::format("{} ({})", component->gameObject().name(), component->TypeName());
  return std::string(f.targetName);
}

class Lister final : public FieldVisitor {
 public:
  explicit Lister(std::vector<InspectedField>& out) : out_(out) {}

  void Visit(std::string_view name, FieldRef field) override {
    std::visit([&](auto&& f) { Add(name, f); }, field);
  }

 private:
  void Row(std::string_view name, std::string value) {
    out_.push_back({std::string(name), std::move(value), depth_});
  }
  void Add(std::string_view n, bool* v) { Row(n, *v ? "true" : "false"); }
  void Add(std::string_view n, int* v) { Row(n, std::to_string(*v)); }
  void Add(std::string_view n, float* v) { Row(n, fmt::format("{:g}", *v)); }
  void Add(std::string_view n, std::string* v) { Row(n, "\"" + *v + "\""); }
  void Add(std::string_view n, glm::vec2* v) { Row(n, fmt::format("({:g}, {:g})", v->x, v->y)); }
  void Add(std::string_view n, glm::vec3* v) {
    Row(n, fmt::format("({:g}, {:g}, {:g})", v->x, v->y, v->z));
  }
  void Add(std::string_view n, glm::vec4* v) {
    Row(n, fmt::format("({:g}, {:g}, {:g}, {:g})", v->x, v->y, v->z, v->w));
  }
  void Add(std::string_view n, glm::quat* v) {
    Row(n, fmt::format("(w {:g}, {:g}, {:g}, {:g})", v->w, v->x, v->y, v->z));
  }
  // Shown as its number, not as an enumerator name.
  void Add(std::string_view n, const EnumField& f) { Row(n, std::to_string(f.get(f.field))); }
  void Add(std::string_view n, const ObjectRefField& f) { Row(n, RefText(f)); }
  void Add(std::string_view n, const AssetField& f) {
    const std::shared_ptr<Asset> asset = f.get(f.field);
    Row(n, !asset ? "none" : asset->assetPath().empty() ? "(made in code)" : asset->assetPath());
  }
  void Add(std::string_view n, const ListField& f) {
    const std::size_t size = f.size(f.field);
    Row(n, fmt::format("[{}]", size));
    ++depth_;
    for (std::size_t i = 0; i < size; ++i) {
      // Marks where this element's rows begin, since one element may add several.
      const std::size_t before = out_.size();
      f.visitElement(f.field, i, *this);
      // Only rows directly under the list get the index; deeper ones keep their names. In element
      // 2, a row named "2" becomes "[2]", and a row named "x" becomes "[2] x".
      for (std::size_t k = before; k < out_.size(); ++k)
        if (out_[k].depth == depth_)
          out_[k].name = out_[k].name == std::to_string(i)
                             ? fmt::format("[{}]", i)
                             : fmt::format("[{}] {}", i, out_[k].name);
    }
    --depth_;
  }
  // The heading's value is empty because the members follow as rows of their own. The depth must
  // return to its old value, or later siblings would appear nested.
  void Add(std::string_view n, const StructField& f) {
    Row(n, "");
    ++depth_;
    f.visit(f.field, *this);
    --depth_;
  }

  std::vector<InspectedField>& out_;
  int depth_ = 0;
};

}  // namespace

std::vector<InspectedField> InspectFields(Component& component) {
  std::vector<InspectedField> fields;
  Lister lister(fields);
  component.Fields(lister);
  return fields;
}

}  // namespace Quorvel::Platform

/*
 * Turns parsed JSON object trees into scene objects in two phases. Build walks a tree from the top
 * down, creating or cloning each object and writing plain values at once, while references to
 * other objects are queued because their targets may not be built yet. Finish then resolves the
 * queue and, after that, tells the components that were read that their fields are in. Components,
 * overrides, list elements and struct members all pass through ReadValue, which picks the
 * conversion by the kind of field. A JSON pointer grows with each step down, so that an AssetError
 * can name the exact place in the file.
 */
#include "platform/assets/scene_builder.h"

#include <algorithm>
#include <limits>

#include "platform/assets/asset_error.h"
#include "platform/assets/asset_store.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/euler.h"
#include "platform/scene/instantiate.h"

namespace Quorvel::Platform {
namespace {

using nlohmann::json;

// Appends one key to a JSON pointer. '~' and '/' have meaning in a pointer, so they are escaped:
// key "a/b" under "/x" gives "/x/a~1b", where a raw slash would read as two levels.
std::string Child(const std::string& pointer, std::string_view key) {
  std::string escaped;
  for (char c : key) {
    if (c == '~')
      escaped += "~0";
    else if (c == '/')
      escaped += "~1";
    else
      escaped += c;
  }
  return pointer + "/" + escaped;
}
// An index is digits only and needs no escaping: index 2 under "/children" gives "/children/2".
std::string Child(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

// The words are phrased to follow "found " in an error. The JSON library keeps signed and unsigned
// integers as separate types, but a reader of the file sees both as integers.
const char* TypeWord(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

// Levels from the root down to `t` (0 for none).
int Depth(const Transform* t) {
  // `t` counts itself, so a root gives 1. With 0 for no parent, Build can add the height of a new
  // subtree to this and get its deepest level.
  int depth = 0;
  for (; t; t = t->parent()) ++depth;
  return depth;
}

// Levels of the tree under `t`, itself included.
int Height(const Transform& t) {
  // A leaf has no children to loop over, so it returns 0 + 1 = 1.
  int height = 0;
  for (const Transform* child : t.children()) height = std::max(height, Height(*child));
  return height + 1;
}

// Objects in the tree under `t`, itself included.
std::size_t TreeSize(const Transform& t) {
  std::size_t size = 1;
  for (const Transform* child : t.children()) size += TreeSize(*child);
  return size;
}

// Returns -1 for a character that is not a hex digit, which the caller must test before combining
// digits; 'b' and 'B' both give 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The store and the scene are held by reference, so both must outlive the builder.
SceneBuilder::SceneBuilder(AssetStore& store, Scene& scene, std::string file)
    : store_(store), scene_(scene), file_(std::move(file)) {}

// Throws without exception, so code after a failed check can rely on what was checked. An empty
// pointer means the whole document and is shown as "/", to keep the place in the message from
// being blank.
void SceneBuilder::Fail(const std::string& pointer, const std::string& problem) const {
  throw AssetError(file_, pointer.empty() ? "/" : pointer, problem);
}

// Both limits, depth and object count, are checked before the object is made. After that the order
// matters: the clone or new object comes first, then its own keys, added components, overrides and
// finally children, which recurse with this object as parent.
GameObject& SceneBuilder::Build(const json& object, const std::string& pointer, Transform* parent) {
  if (!object.is_object())
    Fail(pointer, std::string("expected an object, found ") + TypeWord(object));
  // Keys are checked before anything is created, so a misspelt key is reported rather than
  // silently ignored.
  for (auto it = object.begin(); it != object.end(); ++it) {
    static const std::vector<std::string_view> kKeys{"name",     "tag",       "layer",
                                                     "active",   "transform", "components",
                                                     "children", "prefab",    "overrides"};
    if (std::find(kKeys.begin(), kKeys.end(), it.key()) == kKeys.end())
      Fail(Child(pointer, it.key()), "unknown key '" + it.key() + "'");
  }

  auto failTooDeep = [&] {
    Fail(pointer, "objects nest more than " + std::to_string(kMaxDepth) + " levels deep");
  };
  // The count is charged to the store, not kept in this builder, as the limit covers a whole load
  // and not one file's tree.
  auto take = [&](std::size_t count) {
    if (!store_.TakeObjects(count))
      Fail(pointer, "the load makes more than " + std::to_string(AssetStore::kMaxObjectsPerLoad) +
                        " objects (nested prefabs included)");
  };
  GameObject* built = nullptr;
  if (auto prefab = object.find("prefab"); prefab != object.end()) {
    if (!prefab->is_string())
      Fail(Child(pointer, "prefab"),
           std::string("expected an asset path, found ") + TypeWord(*prefab));
    GameObject* source = nullptr;
    try {
      source = store_.LoadPrefab(prefab->get<std::string>());
    } catch (const AssetError& e) {
      // An error that already names this file goes up unchanged. One from another file is wrapped,
      // so the message also shows which place in this file asked for the prefab.
      if (e.file() == file_) throw;
      Fail(Child(pointer, "prefab"), std::string("in the nested prefab: ") + e.what());
    }
    if (!source) Fail(Child(pointer, "prefab"), "no prefab '" + prefab->get<std::string>() + "'");
    // The prefab's whole height counts, not just its root: under a parent at level 98, a prefab 2
    // levels high reaches 100 and is allowed, while one of 3 reaches 101 and is refused.
    if (Depth(parent) + Height(source->transform()) > kMaxDepth) failTooDeep();
    take(TreeSize(source->transform()));
    // The scene gets a copy, so the keys and overrides read below change this instance and leave
    // the loaded prefab as it was.
    built = &CloneTree(*source, scene_);
    if (parent) built->transform().SetParent(parent, false);
  } else {
    // Overrides address parts that a prefab brought along; a plain object has none at this point.
    if (object.contains("overrides"))
      Fail(Child(pointer, "overrides"), "overrides need a \"prefab\"");
    if (Depth(parent) + 1 > kMaxDepth) failTooDeep();
    take(1);
    // "GameObject" is the name that stays when the JSON gives none.
    built = &scene_.CreateObject("GameObject", parent);
  }
  GameObject& result = *built;
  // Runs after the clone is made, so keys given here replace the prefab's values and keys left out
  // keep them.
  ReadCommon(result, object, pointer);

  if (auto comps = object.find("components"); comps != object.end()) {
    const std::string p = Child(pointer, "components");
    if (!comps->is_array()) Fail(p, std::string("expected an array, found ") + TypeWord(*comps));
    // For a nested prefab these components are added to those the clone already has; changing an
    // existing one is the job of an override.
    for (std::size_t i = 0; i < comps->size(); ++i) ReadComponent(result, (*comps)[i], Child(p, i));
  }
  if (auto overrides = object.find("overrides"); overrides != object.end()) {
    const std::string p = Child(pointer, "overrides");
    if (!overrides->is_array())
      Fail(p, std::string("expected an array, found ") + TypeWord(*overrides));
    // Applied before the children below are built, so an override's path finds objects of the
    // cloned prefab and not children added by this JSON.
    for (std::size_t i = 0; i < overrides->size(); ++i)
      ApplyOverride(result, (*overrides)[i], Child(p, i));
  }
  if (auto children = object.find("children"); children != object.end()) {
    const std::string p = Child(pointer, "children");
    if (!children->is_array())
      Fail(p, std::string("expected an array, found ") + TypeWord(*children));
    for (std::size_t i = 0; i < children->size(); ++i)
      Build((*children)[i], Child(p, i), &result.transform());
  }
  return result;
}

// Touches only what the JSON names. That lets one method serve both a new object, which keeps its
// defaults, and a prefab clone, which keeps the prefab's values.
void SceneBuilder::ReadCommon(GameObject& object, const json& j, const std::string& pointer) {
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string())
      Fail(Child(pointer, "name"), std::string("expected a string, found ") + TypeWord(*it));
    object.SetName(it->get<std::string>());
  }
  if (auto it = j.find("tag"); it != j.end()) {
    if (!it->is_string())
      Fail(Child(pointer, "tag"), std::string("expected a string, found ") + TypeWord(*it));
    object.SetTag(it->get<std::string>());
  }
  if (auto it = j.find("layer"); it != j.end()) {
    int layer = 0;
    // A pointer to the local int selects ReadValue's integer case, which checks the type and the
    // range of int; the narrower layer range is checked next, before the object is changed.
    ReadValue(&layer, *it, Child(pointer, "layer"));
    if (layer < 0 || layer > 31) Fail(Child(pointer, "layer"), "a layer is 0..31");
    object.SetLayer(layer);
  }
  if (auto it = j.find("active"); it != j.end()) {
    bool active = true;
    ReadValue(&active, *it, Child(pointer, "active"));
    object.SetActive(active);
  }
  if (auto it = j.find("transform"); it != j.end())
    ReadTransform(object.transform(), *it, Child(pointer, "transform"));
}

// Position, rotation and scale are set separately, so one left out keeps its present value.
void SceneBuilder::ReadTransform(Transform& t, const json& j, const std::string& pointer) {
  if (!j.is_object()) Fail(pointer, std::string("expected an object, found ") + TypeWord(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string p = Child(pointer, it.key());
    if (it.key() == "position") {
      glm::vec3 v;
      ReadValue(&v, *it, p);
      t.SetLocalPosition(v);
    } else if (it.key() == "rotation") {
      glm::quat q;
      ReadValue(&q, *it, p);
      t.SetLocalRotation(q);
    } else if (it.key() == "scale") {
      glm::vec3 v;
      // A single number scales all axes alike: 2 becomes (2, 2, 2).
      if (it->is_number()) {
        v = glm::vec3(it->get<float>());
      } else {
        ReadValue(&v, *it, p);
      }
      t.SetLocalScale(v);
    } else {
      Fail(p, "unknown key '" + it.key() + "' (a transform has position, rotation and scale)");
    }
  }
}

// The type is looked up and checked before anything is attached, so an unknown or refused name
// adds no component to the object.
void SceneBuilder::ReadComponent(GameObject& object, const json& j, const std::string& pointer) {
  if (!j.is_object()) Fail(pointer, std::string("expected an object, found ") + TypeWord(j));
  auto type = j.find("type");
  if (type == j.end() || !type->is_string())
    Fail(Child(pointer, "type"), "expected the component's type name");
  const std::string name = type->get<std::string>();
  const ComponentType* registered = ComponentRegistry::Get().Find(name);
  // A type that is registered but has no `make` cannot be created from a file, and is reported
  // just like an unknown name.
  if (!registered || !registered->make)
    Fail(Child(pointer, "type"), "unknown component '" + name + "'");
  if (!registered->addable)
    Fail(Child(pointer, "type"), "'" + name + "' cannot be added as a component");
  Component& component = object.Attach(registered->make());
  if (auto it = j.find("enabled"); it != j.end()) {
    bool enabled = true;
    ReadValue(&enabled, *it, Child(pointer, "enabled"));
    component.SetEnabled(enabled);
  }
  // "type" and "enabled" are handled here and are not declared fields, so they must be reserved or
  // the check for unknown fields would refuse them.
  ReadFields(component, j, pointer, {"type", "enabled"});
  // Queued for the notice that Finish sends. It cannot go out here, since references among the
  // fields are still unresolved.
  built_.push_back(&component);
}

// The component leads: its Fields method calls Visit for each declared field, and the reader looks
// that name up in the JSON. Fields the JSON lacks are not written, so a new component keeps its
// defaults and an overridden one its prefab values.
void SceneBuilder::ReadFields(Component& component, const json& j, const std::string& pointer,
                              std::initializer_list<std::string_view> reserved) {
  struct Reader final : FieldVisitor {
    SceneBuilder& builder;
    const json& j;
    const std::string& pointer;
    std::vector<std::string> seen;
    Reader(SceneBuilder& b, const json& json, const std::string& p)
        : builder(b), j(json), pointer(p) {}
    void Visit(std::string_view name, FieldRef field) override {
      // Noted even when the JSON lacks the field, as this list is what the JSON's keys are checked
      // against afterwards.
      seen.emplace_back(name);
      auto it = j.find(name);
      if (it != j.end()) builder.ReadValue(field, *it, Child(pointer, name));
    }
  } reader(*this, j, pointer);
  // Must come before the loop below, which needs the full list of declared names; with the list
  // still empty, each key that is not reserved would be refused.
  component.Fields(reader);
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(reserved.begin(), reserved.end(), it.key()) != reserved.end()) continue;
    if (std::find(reader.seen.begin(), reader.seen.end(), it.key()) == reader.seen.end())
      Fail(Child(pointer, it.key()),
           "unknown field '" + it.key() + "' of " + std::string(component.TypeName()));
  }
}

// Writes fields of a component already present in the clone under `root`. "enabled" is not
// reserved here, so unlike in ReadComponent it is accepted only if the component declares a field
// of that name.
void SceneBuilder::ApplyOverride(GameObject& root, const json& j, const std::string& pointer) {
  if (!j.is_object()) Fail(pointer, std::string("expected an object, found ") + TypeWord(j));
  std::string path;
  if (auto it = j.find("path"); it != j.end()) {
    if (!it->is_string())
      Fail(Child(pointer, "path"), std::string("expected a string, found ") + TypeWord(*it));
    path = it->get<std::string>();
  }
  Transform* target = root.transform().Find(path);
  if (!target) Fail(Child(pointer, "path"), "no object at '" + path + "' in the nested prefab");
  auto type = j.find("type");
  if (type == j.end() || !type->is_string())
    Fail(Child(pointer, "type"), "expected the component's type name");
  Component* component = nullptr;
  // The type name must match exactly, and the first match is taken when an object has several
  // components of that type.
  for (const auto& c : target->gameObject().components())
    if (c->TypeName() == type->get<std::string>()) {
      component = c.get();
      break;
    }
  if (!component) Fail(Child(pointer, "type"), "'" + path + "' has no " + type->get<std::string>());
  ReadFields(*component, j, pointer, {"path", "type"});
  // Queued as in ReadComponent, so the component hears of its changed fields. One named by two
  // overrides is queued twice and notified twice.
  built_.push_back(component);
}

// Checks the JSON's type for the field's kind, then writes the value. Lists and structs call back
// into this method for their parts, so they can nest in each other.
void SceneBuilder::ReadValue(FieldRef field, const json& j, const std::string& pointer) {
  // Fills `n` floats in a row starting at `out`. The vector cases pass the address of x and rely
  // on the other components following it in memory. The length must match exactly: [1, 2] for a
  // vec3 is an error.
  auto numbers = [&](float* out, std::size_t n) {
    if (!j.is_array() || j.size() != n)
      Fail(pointer, "expected an array of " + std::to_string(n) + " numbers, found " + TypeWord(j));
    for (std::size_t i = 0; i < n; ++i) {
      if (!j[i].is_number())
        Fail(Child(pointer, i), std::string("expected a number, found ") + TypeWord(j[i]));
      out[i] = j[i].get<float>();
    }
  };
  // The lambda is compiled once for each kind of field, and `if constexpr` drops the branches that
  // would not compile for it. There is no final else, so a kind added to FieldRef without a branch
  // here would compile and read nothing.
  std::visit(
      [&](auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, bool*>) {
          if (!j.is_boolean())
            Fail(pointer, std::string("expected a boolean, found ") + TypeWord(j));
          *f = j.get<bool>();
        } else if constexpr (std::is_same_v<F, int*>) {
          if (!j.is_number_integer())
            Fail(pointer, std::string("expected an integer, found ") + TypeWord(j));
          // Unsigned values are compared as 64-bit unsigned, since a huge one would turn negative
          // if read as signed and slip past the upper limit. 2147483647 is accepted and 2147483648
          // refused.
          if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(
                                                                    std::numeric_limits<int>::max())
                                     : (j.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                        j.get<std::int64_t>() > std::numeric_limits<int>::max()))
            Fail(pointer, "the integer is out of range");
          *f = static_cast<int>(j.get<std::int64_t>());
        } else if constexpr (std::is_same_v<F, float*>) {
          if (!j.is_number()) Fail(pointer, std::string("expected a number, found ") + TypeWord(j));
          *f = j.get<float>();
        } else if constexpr (std::is_same_v<F, std::string*>) {
          if (!j.is_string()) Fail(pointer, std::string("expected a string, found ") + TypeWord(j));
          *f = j.get<std::string>();
        } else if constexpr (std::is_same_v<F, glm::vec2*>) {
          numbers(&f->x, 2);
        } else if constexpr (std::is_same_v<F, glm::vec3*>) {
          numbers(&f->x, 3);
        } else if constexpr (std::is_same_v<F, glm::vec4*>) {
          if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // '#' plus six digits makes 7 characters, plus eight makes 9.
            const bool ok = s.size() == 7 || s.size() == 9;
            if (!ok || s[0] != '#') Fail(pointer, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            // Starting from 1 leaves alpha opaque when the string has no AA pair.
            float c[4] = {1, 1, 1, 1};
            // Each step reads one pair, from positions 1 + 2i and 2 + 2i. "#FF8000" has 7
            // characters, so i runs 0 to 2 and gives 255/255 = 1, 128/255 = about 0.502 and 0;
            // with 9 characters i = 3 fills alpha.
            for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
              const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
              if (hi < 0 || lo < 0) Fail(pointer, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
              c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            *f = glm::vec4(c[0], c[1], c[2], c[3]);
          } else if (j.is_array() && j.size() == 3) {
            // Three numbers are a colour without alpha, which becomes opaque. Other lengths fall
            // to the check for four below.
            numbers(&f->x, 3);
            f->w = 1;
          } else {
            numbers(&f->x, 4);
          }
        } else if constexpr (std::is_same_v<F, glm::quat*>) {
          // Four numbers are a quaternion as x, y, z, w, while the glm constructor takes w first.
          // Normalising makes it a pure rotation: [0, 2, 0, 0] reads the same as [0, 1, 0, 0].
          if (j.is_array() && j.size() == 4) {
            float q[4];
            numbers(q, 4);
            *f = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
          } else {
            // Everything but a four-element array is read as Euler angles, so a wrong length is
            // reported as needing 3 numbers.
            glm::vec3 e;
            numbers(&e.x, 3);
            *f = EulerToQuat(e);
          }
        } else if constexpr (std::is_same_v<F, EnumField>) {
          if (!j.is_number_integer())
            Fail(pointer, std::string("expected an integer, found ") + TypeWord(j));
          f.set(f.field, static_cast<int>(j.get<std::int64_t>()));
        } else if constexpr (std::is_same_v<F, ObjectRefField>) {
          if (j.is_null()) {
            // Null needs no lookup, so the reference is cleared at once and nothing is queued.
            f.ref->Reset();
            return;
          }
          if (!j.is_object())
            Fail(pointer, std::string("expected a reference object, found ") + TypeWord(j));
          // The target may come later in the tree, so only the place is kept. The reference's own
          // keys are not checked until Finish, which reads them through this pointer into the
          // document.
          refs_.push_back({f, &j, pointer});
        } else if constexpr (std::is_same_v<F, AssetField>) {
          if (j.is_null()) {
            f.set(f.field, nullptr);
            return;
          }
          if (!j.is_string())
            Fail(pointer, std::string("expected an asset path, found ") + TypeWord(j));
          std::shared_ptr<Asset> asset;
          // A failure inside the asset is reported at this field, with the asset's own message
          // kept behind it.
          try {
            asset = store_.LoadAsset(j.get<std::string>());
          } catch (const AssetError& e) {
            Fail(pointer, std::string("in the asset: ") + e.what());
          }
          if (!asset) Fail(pointer, "no asset '" + j.get<std::string>() + "'");
          // The setter returns false when it cannot take the asset, which is reported as a wrong
          // type.
          if (!f.set(f.field, asset))
            Fail(pointer, "the asset '" + j.get<std::string>() + "' is of another type");
        } else if constexpr (std::is_same_v<F, ListField>) {
          if (!j.is_array()) Fail(pointer, std::string("expected an array, found ") + TypeWord(j));
          // Sized first, so that each element exists before it is visited. The list takes the
          // JSON's length, so an override states the whole list and does not append to it.
          f.resize(f.field, j.size());
          for (std::size_t i = 0; i < j.size(); ++i) {
            // Passes a single element on to ReadValue; an element has no name to look up. It owns
            // its pointer string because the one made by Child is a temporary that ends with the
            // declaration.
            struct One final : FieldVisitor {
              SceneBuilder& b;
              const json& value;
              std::string p;
              One(SceneBuilder& builder, const json& v, std::string ptr)
                  : b(builder), value(v), p(std::move(ptr)) {}
              void Visit(std::string_view, FieldRef element) override {
                b.ReadValue(element, value, p);
              }
            } one(*this, j[i], Child(pointer, i));
            f.visitElement(f.field, i, one);
          }
        } else if constexpr (std::is_same_v<F, StructField>) {
          if (!j.is_object())
            Fail(pointer, std::string("expected an object, found ") + TypeWord(j));
          // Works like the reader in ReadFields: it notes declared member names while reading
          // those given, so that leftover keys can be refused afterwards. Members left out are not
          // written.
          struct Members final : FieldVisitor {
            SceneBuilder& b;
            const json& value;
            const std::string& p;
            std::vector<std::string> seen;
            Members(SceneBuilder& builder, const json& v, const std::string& ptr)
                : b(builder), value(v), p(ptr) {}
            void Visit(std::string_view name, FieldRef member) override {
              seen.emplace_back(name);
              auto it = value.find(name);
              if (it != value.end()) b.ReadValue(member, *it, Child(p, name));
            }
          } members(*this, j, pointer);
          f.visit(f.field, members);
          for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(members.seen.begin(), members.seen.end(), it.key()) == members.seen.end())
              Fail(Child(pointer, it.key()), "unknown field '" + it.key() + "'");
        }
      },
      field);
}

// Call it once the trees that paths may point into are built. If a reference fails, the exception
// leaves before any component has been notified.
void SceneBuilder::Finish(const std::vector<GameObject*>& roots, bool pathsFromSingleRoot) {
  for (const PendingRef& r : refs_) {
    GameObject* object = nullptr;
    const json& value = *r.value;
    // "asset" is tried first, so it wins when a reference gives a path as well.
    if (auto asset = value.find("asset"); asset != value.end()) {
      if (!asset->is_string())
        Fail(Child(r.pointer, "asset"),
             std::string("expected an asset path, found ") + TypeWord(*asset));
      GameObject* prefab = nullptr;
      try {
        prefab = store_.LoadPrefab(asset->get<std::string>());
      } catch (const AssetError& e) {
        Fail(Child(r.pointer, "asset"), std::string("in the prefab: ") + e.what());
      }
      if (!prefab) Fail(Child(r.pointer, "asset"), "no prefab '" + asset->get<std::string>() + "'");
      // The reference points at the loaded prefab itself; no copy is put in the scene.
      object = prefab;
    } else if (auto path = value.find("path"); path != value.end()) {
      if (!path->is_string())
        Fail(Child(r.pointer, "path"), std::string("expected a string, found ") + TypeWord(*path));
      const std::string p = path->get<std::string>();
      if (pathsFromSingleRoot) {
        // Uses the first root without a check, so `roots` must not be empty in this mode.
        if (Transform* t = roots.front()->transform().Find(p)) object = &t->gameObject();
      } else {
        // "Items/More" splits into root name "Items" and the path "More" below it. Without a
        // slash, substr takes the whole string as the name, and the root itself is meant.
        const std::size_t slash = p.find('/');
        const std::string rootName = p.substr(0, slash);
        for (GameObject* root : roots) {
          // Roots may share a name, so the search goes on through later ones until one of them
          // holds the rest of the path.
          if (root->name() != rootName) continue;
          Transform* t = slash == std::string::npos
                             ? &root->transform()
                             : root->transform().Find(std::string_view(p).substr(slash + 1));
          if (t) {
            object = &t->gameObject();
            break;
          }
        }
      }
      if (!object) Fail(Child(r.pointer, "path"), "no object at '" + p + "'");
    } else {
      Fail(r.pointer, "a reference needs \"path\" or \"asset\"");
    }
    // Asks the field for the part of the object that it can point to; null means the object has
    // nothing fitting.
    Object* target = r.field.fromObject(*object);
    if (auto type = value.find("type"); type != value.end()) {
      if (!type->is_string())
        Fail(Child(r.pointer, "type"), std::string("expected a string, found ") + TypeWord(*type));
      // A given "type" replaces the field's own choice. The component must match by name and also
      // be accepted by the field, so naming a type the field cannot hold ends in the error below.
      target = nullptr;
      for (const auto& c : object->components())
        if (c->TypeName() == type->get<std::string>() && r.field.accepts(c.get())) {
          target = c.get();
          break;
        }
    }
    if (!target)
      Fail(r.pointer, "'" + object->name() + "' has no " + std::string(r.field.targetName));
    // The reference is given the target's id, not its address.
    r.field.ref->Reset(target->id());
  }
  // The entries point into the JSON document, which need not live beyond this call.
  refs_.clear();
  // Sent only after the last reference is set, so a component can use its references when
  // notified. The order is that of reading: an object's components and overrides come before those
  // of its children.
  for (Component* c : built_) c->NotifyFieldsLoaded();
  built_.clear();
}

}  // namespace Quorvel::Platform

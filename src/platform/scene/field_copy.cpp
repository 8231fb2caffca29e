/*
 * Copies one component's declared fields to another by collecting both field lists and walking
 * them in step. CopyAll pairs entries by position and CopyOne copies a pair by its kind, going
 * back through CopyAll for lists and structs. Names play no part, so both sides must declare
 * matching fields in the same order. A mismatch throws std::logic_error, and pairs copied before
 * it stay written.
 */
#include "platform/scene/field_copy.h"

#include <stdexcept>

namespace Quorvel::Platform {
namespace {

class Collector final : public FieldVisitor {
 public:
  explicit Collector(std::vector<FieldRef>& out) : out_(out) {}
  void Visit(std::string_view, FieldRef field) override { out_.push_back(field); }

 private:
  std::vector<FieldRef>& out_;
};

void CopyAll(const std::vector<FieldRef>& from, const std::vector<FieldRef>& to,
             const RefRemap& remap);

void CopyOne(const FieldRef& from, const FieldRef& to, const RefRemap& remap) {
  // Equal indices mean both variants hold the same alternative, so the std::get below cannot
  // throw.
  if (from.index() != to.index())
    throw std::logic_error("CopyFields: field lists of the two components differ");
  std::visit(
      [&](const auto& source) {
        using F = std::decay_t<decltype(source)>;
        const F& destination = std::get<F>(to);
        if constexpr (std::is_pointer_v<F>) {
          *destination = *source;
        } else if constexpr (std::is_same_v<F, EnumField>) {
          destination.set(destination.field, source.get(source.field));
        } else if constexpr (std::is_same_v<F, ObjectRefField>) {
          // The id goes through the caller's map, so a reference within a cloned tree can lead to
          // the clone.
          destination.ref->Reset(remap(source.ref->id()));
        } else if constexpr (std::is_same_v<F, AssetField>) {
          // Copies the shared_ptr, so both components share one asset.
          destination.set(destination.field, source.get(source.field));
        } else if constexpr (std::is_same_v<F, ListField>) {
          const std::size_t n = source.size(source.field);
          // Resize before visiting: the handles collected below point into the list's storage. A
          // source of 3 elements copied over 5 leaves 3.
          destination.resize(destination.field, n);
          for (std::size_t i = 0; i < n; ++i) {
            std::vector<FieldRef> a, b;
            Collector ca(a), cb(b);
            source.visitElement(source.field, i, ca);
            destination.visitElement(destination.field, i, cb);
            CopyAll(a, b, remap);
          }
        } else if constexpr (std::is_same_v<F, StructField>) {
          std::vector<FieldRef> a, b;
          Collector ca(a), cb(b);
          source.visit(source.field, ca);
          destination.visit(destination.field, cb);
          CopyAll(a, b, remap);
        }
      },
      from);
}

void CopyAll(const std::vector<FieldRef>& from, const std::vector<FieldRef>& to,
             const RefRemap& remap) {
  if (from.size() != to.size())
    throw std::logic_error("CopyFields: field lists of the two components differ in length");
  for (std::size_t i = 0; i < from.size(); ++i) CopyOne(from[i], to[i], remap);
}

}  // namespace

std::vector<FieldRef> CollectFields(Component& component) {
  std::vector<FieldRef> fields;
  Collector collector(fields);
  component.Fields(collector);
  return fields;
}

void CopyFields(Component& source, Component& destination, const RefRemap& remap) {
  CopyAll(CollectFields(source), CollectFields(destination), remap);
}

}  // namespace Quorvel::Platform

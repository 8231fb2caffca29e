#pragma once
// Box: a message payload of any copyable value, or nothing. Numbers, flags and small vectors
// are held in place (no heap allocation); so are texts, as a std::string of the box's own, which
// keeps a short text in place where std::any would put the string on the heap. A read as any
// other type than the one boxed fails with InvalidCastError.

#include <any>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "core/invalid_cast.h"
#include "core/text_form.h"

namespace Quorvel::Message {

class Box {
 public:
  Box() = default;

  // Texts are boxed as std::string, so "z" and std::string("z") read alike.
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Box>)
      Box(T&& value) {  // NOLINT: implicit, so any value can be sent as it is
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, std::string>) {
      text_ = std::forward<T>(value);
      isText_ = true;
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
      text_.assign(std::string_view(value));
      isText_ = true;
    } else {
      value_.emplace<V>(std::forward<T>(value));
      textOf_ = &TextOf<V>;
    }
  }

  bool HasValue() const { return isText_ || value_.has_value(); }
  const std::type_info& type() const { return isText_ ? typeid(std::string) : value_.type(); }

  template <class T>
  bool Is() const {
    return type() == typeid(T);
  }

  // The boxed value; InvalidCastError naming both types when it holds something else.
  template <class T>
  const T& As() const {
    if constexpr (std::is_same_v<T, std::string>) {
      if (isText_) return text_;
    } else if (const T* p = std::any_cast<T>(&value_)) {
      return *p;
    }
    throw Util::Tools::InvalidCastError(
        "Msg.Data: the payload is " +
        (HasValue() ? Util::Tools::TypeName(type()) : std::string("empty")) + ", read as " +
        Util::Tools::TypeName(typeid(T)));
  }

  // The boxed value's text form; empty text when there is none.
  std::string ToString() const {
    if (isText_) return text_;
    return textOf_ ? textOf_(value_) : std::string();
  }

 private:
  template <class V>
  static std::string TextOf(const std::any& value) {
    return Util::Tools::TextForm(*std::any_cast<V>(&value));
  }

  std::any value_;
  std::string (*textOf_)(const std::any&) = nullptr;
  std::string text_;
  bool isText_ = false;
};

}  // namespace Quorvel::Message

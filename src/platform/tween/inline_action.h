#pragma once
// InlineAction: a move-only `void()` callable that keeps callables of up to kInlineBytes inside
// itself. A tween's completion action usually captures a handle or two (a weak pointer, an
// id), which std::function would box on the heap; here they are stored in place, so a pickup's
// or a coin's tweens allocate nothing. Larger callables are boxed on the heap.

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Quorvel::Platform {

class InlineAction {
 public:
  static constexpr std::size_t kInlineBytes = 48;

  InlineAction() noexcept = default;
  InlineAction(std::nullptr_t) noexcept {}

  template <
      class F, class D = std::decay_t<F>,
      class = std::enable_if_t<!std::is_same_v<D, InlineAction> && std::is_invocable_r_v<void, D&>>>
  InlineAction(F&& action) {
    if constexpr (std::is_pointer_v<D> || std::is_same_v<D, std::function<void()>>) {
      if (!action) return;  // an empty function stays empty
    }
    if constexpr (kFits<D>) {
      ::new (static_cast<void*>(buffer_)) D(std::forward<F>(action));
      ops_ = &kInline<D>;
    } else {
      ::new (static_cast<void*>(buffer_)) Box<D>(std::make_unique<D>(std::forward<F>(action)));
      ops_ = &kBoxed<D>;
    }
  }

  InlineAction(InlineAction&& other) noexcept { TakeFrom(other); }
  InlineAction& operator=(InlineAction&& other) noexcept {
    if (this != &other) {
      Reset();
      TakeFrom(other);
    }
    return *this;
  }
  InlineAction& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  InlineAction(const InlineAction&) = delete;
  InlineAction& operator=(const InlineAction&) = delete;
  ~InlineAction() { Reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }
  // Runs the action; it must not be empty.
  void operator()() { ops_->invoke(buffer_); }

  // Whether a callable of type F is kept in place (no heap) when stored.
  template <class F>
  static constexpr bool kFits =
      sizeof(F) <= kInlineBytes &&
      alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

 private:
  struct Ops {
    void (*invoke)(void* self);
    void (*move)(void* from, void* to) noexcept;  // move-constructs into `to`, destroys `from`
    void (*destroy)(void* self) noexcept;
  };
  template <class D>
  using Box = std::unique_ptr<D>;

  template <class T>
  static void MoveTo(void* from, void* to) noexcept {
    ::new (to) T(std::move(*static_cast<T*>(from)));
    static_cast<T*>(from)->~T();
  }
  template <class T>
  static void Destroy(void* self) noexcept {
    static_cast<T*>(self)->~T();
  }
  template <class D>
  static constexpr Ops kInline{[](void* self) { (*static_cast<D*>(self))(); }, &MoveTo<D>,
                               &Destroy<D>};
  template <class D>
  static constexpr Ops kBoxed{[](void* self) { (**static_cast<Box<D>*>(self))(); }, &MoveTo<Box<D>>,
                              &Destroy<Box<D>>};

  void Reset() noexcept {
    if (ops_) ops_->destroy(buffer_);
    ops_ = nullptr;
  }
  void TakeFrom(InlineAction& other) noexcept {
    if (!other.ops_) return;
    other.ops_->move(other.buffer_, buffer_);
    ops_ = other.ops_;
    other.ops_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char buffer_[kInlineBytes];
  const Ops* ops_ = nullptr;
};

}  // namespace Quorvel::Platform

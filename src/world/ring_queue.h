#pragma once
// RingQueue: a first-in first-out queue over one ring of slots that only grows when full. A
// deque takes and frees a block of memory each time its ends cross one; this keeps its room,
// so a queue that cycles within its reserve() never touches the heap.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace Quorvel::Manager {

template <class T>
class RingQueue {
 public:
  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using Queue = std::conditional_t<Const, const RingQueue, RingQueue>;
    using reference = std::conditional_t<Const, const T&, T&>;
    using pointer = std::conditional_t<Const, const T*, T*>;

    Iterator() = default;
    Iterator(Queue* queue, std::size_t index) : queue_(queue), index_(index) {}
    reference operator*() const { return queue_->At(index_); }
    pointer operator->() const { return &queue_->At(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    Queue* queue_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  std::size_t capacity() const { return slots_.size(); }

  T& front() { return slots_[head_]; }
  const T& front() const { return slots_[head_]; }

  void push_back(T value) {
    if (count_ == slots_.size()) Regrow(std::max<std::size_t>(8, 2 * slots_.size()));
    slots_[(head_ + count_) % slots_.size()] = std::move(value);
    ++count_;
  }
  void pop_front() {
    slots_[head_] = T();
    head_ = (head_ + 1) % slots_.size();
    --count_;
  }
  // Room for `count` entries in all.
  void reserve(std::size_t count) {
    if (count > slots_.size()) Regrow(count);
  }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, count_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }

 private:
  T& At(std::size_t i) { return slots_[(head_ + i) % slots_.size()]; }
  const T& At(std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }

  void Regrow(std::size_t slots) {
    std::vector<T> next(slots);
    for (std::size_t i = 0; i < count_; ++i) next[i] = std::move(At(i));
    slots_.swap(next);
    head_ = 0;
  }

  std::vector<T> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace Quorvel::Manager

#pragma once
// Recycled memory for the scheduler: routines, their wrappers and the run list's nodes are
// taken from free lists of a few block sizes, and given back there when they end (the message
// bus's listener chains use it too). Once the pool holds as many blocks as the most routines
// that run at one time need (Reserve does it up front), starting a routine takes nothing from
// the heap. Anything bigger than a huge block goes to the heap as usual. The free blocks are
// kept for the rest of the process.

#include <cstddef>
#include <new>

namespace Quorvel::Coroutine {

class BlockPool {
 public:
  static constexpr std::size_t kSmallBytes = 64;
  static constexpr std::size_t kLargeBytes = 256;
  // For the rare list a routine keeps (the coins of one banking): taken only when reserved.
  static constexpr std::size_t kHugeBytes = 2048;

  static void* Take(std::size_t bytes);
  // `bytes` must be what the block was taken with.
  static void Give(void* block, std::size_t bytes) noexcept;
  // Makes sure at least this many free blocks of each size are ready.
  static void Reserve(std::size_t small, std::size_t large, std::size_t huge = 0);
  static std::size_t FreeSmall();
  static std::size_t FreeLarge();
  static std::size_t FreeHuge();
};

// A standard allocator over BlockPool, for the wrappers (allocate_shared) and list nodes.
template <class T>
struct PoolAllocator {
  using value_type = T;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned for the pool");

  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { BlockPool::Give(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace Quorvel::Coroutine

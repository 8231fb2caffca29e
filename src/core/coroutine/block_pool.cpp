/*
 * Sorts requests into three block sizes, each with its own free list. Take falls back to the heap
 * when a list is empty, and Give pushes a block onto the list its size selects. One mutex guards
 * the three lists and is not held while the heap allocates.
 */
#include "core/coroutine/block_pool.h"

#include <mutex>

namespace Quorvel::Coroutine {

namespace {

struct FreeBlock {
  FreeBlock* next;
};

// Intrusive free list. Trivially destructible on purpose: routines still ending while the
// process's statics are torn down give their blocks back to it safely.
struct FreeList {
  FreeBlock* head = nullptr;
  std::size_t count = 0;

  // The link is written into the freed block itself, so pushing needs no memory.
  void Push(void* block) noexcept {
    head = ::new (block) FreeBlock{head};
    ++count;
  }
  // The list must not be empty: head is read unchecked.
  void* Pop() noexcept {
    FreeBlock* block = head;
    head = block->next;
    --count;
    return block;
  }
};

constinit std::mutex
    gLock;  // routines are the game thread's, but tests may start engines elsewhere
constinit FreeList gSmall;
constinit FreeList gLarge;
constinit FreeList gHuge;

// Take and Give both round here, so the same byte count leads back to the same list: 65 bytes
// means a 256-byte block of gLarge, 2049 means null and the heap.
FreeList* ListFor(std::size_t bytes, std::size_t& blockBytes) {
  if (bytes <= BlockPool::kSmallBytes) {
    blockBytes = BlockPool::kSmallBytes;
    return &gSmall;
  }
  if (bytes <= BlockPool::kLargeBytes) {
    blockBytes = BlockPool::kLargeBytes;
    return &gLarge;
  }
  if (bytes <= BlockPool::kHugeBytes) {
    blockBytes = BlockPool::kHugeBytes;
    return &gHuge;
  }
  blockBytes = bytes;
  return nullptr;
}

}  // namespace

void* BlockPool::Take(std::size_t bytes) {
  std::size_t blockBytes = 0;
  FreeList* list = ListFor(bytes, blockBytes);
  if (list) {
    std::lock_guard lock(gLock);
    if (list->head) return list->Pop();
  }
  // The full block size, not the request, so any later request of this size class can reuse it.
  return ::operator new(blockBytes);
}

void BlockPool::Give(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  std::size_t blockBytes = 0;
  FreeList* list = ListFor(bytes, blockBytes);
  if (!list) {
    ::operator delete(block);
    return;
  }
  std::lock_guard lock(gLock);
  list->Push(block);
}

void BlockPool::Reserve(std::size_t small, std::size_t large, std::size_t huge) {
  const auto fill = [](FreeList& list, std::size_t want, std::size_t blockBytes) {
    while (true) {
      {
        // Counted again each round, since the lock is released around the allocation.
        std::lock_guard lock(gLock);
        if (list.count >= want) return;
      }
      void* block = ::operator new(blockBytes);
      std::lock_guard lock(gLock);
      list.Push(block);
    }
  };
  fill(gSmall, small, kSmallBytes);
  fill(gLarge, large, kLargeBytes);
  fill(gHuge, huge, kHugeBytes);
}

std::size_t BlockPool::FreeSmall() {
  std::lock_guard lock(gLock);
  return gSmall.count;
}

std::size_t BlockPool::FreeLarge() {
  std::lock_guard lock(gLock);
  return gLarge.count;
}

std::size_t BlockPool::FreeHuge() {
  std::lock_guard lock(gLock);
  return gHuge.count;
}

}  // namespace Quorvel::Coroutine

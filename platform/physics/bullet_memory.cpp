#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine::physics_detail {

namespace {

std::atomic<long> requests{0};

#if defined(__SANITIZE_ADDRESS__)
#define RUNNER_BULLET_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUNNER_BULLET_POOL 0
#endif
#endif
#ifndef RUNNER_BULLET_POOL
#define RUNNER_BULLET_POOL 1
#endif

#if RUNNER_BULLET_POOL

// Every block carries a header of one alignment unit in front of it: its size class, or kDirect
// for a block straight from the system (too large for a class, or aligned more finely).
constexpr size_t kAlign = 16;
constexpr int kDirect = -1;
// Classes: multiples of 16 bytes up to 256, then powers of two up to 1 MiB.
constexpr size_t kSmallStep = 16;
constexpr size_t kSmallLimit = 256;
constexpr int kSmallClasses = static_cast<int>(kSmallLimit / kSmallStep);
constexpr int kLargeClasses = 12;  // 512 B .. 1 MiB
constexpr int kClasses = kSmallClasses + kLargeClasses;
// Blocks of every class are cut from arenas of this size, the first taken with Bullet's first
// block: a level's worlds grow their arrays and pools while it runs (each doubling asks for the
// next class), and they find the room already there instead of asking the system mid-frame. The
// system maps pages when they are first touched, so what is not cut yet costs no memory.
constexpr size_t kArena = 4 << 20;

struct Header {
  int sizeClass;
  void* base;  // what the system gave, for a direct block
};
static_assert(sizeof(Header) <= kAlign);

struct FreeBlock {
  FreeBlock* next;
};

// Bullet runs on the thread that steps the worlds; the lock only keeps a second thread safe.
std::atomic_flag lock = ATOMIC_FLAG_INIT;
std::array<FreeBlock*, kClasses> freeLists{};
std::byte* arenaAt = nullptr;
size_t arenaLeft = 0;

struct Guard {
  Guard() {
    while (lock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~Guard() { lock.clear(std::memory_order_release); }
};

int ClassOf(size_t size) {
  if (size <= kSmallLimit) return static_cast<int>((std::max<size_t>(size, 1) - 1) / kSmallStep);
  const int shift = std::bit_width(size - 1);  // 2^shift >= size
  const int large = shift - 9;                 // 512 is the first large class
  return large < kLargeClasses ? kSmallClasses + large : kDirect;
}

size_t SizeOf(int sizeClass) {
  return sizeClass < kSmallClasses ? (static_cast<size_t>(sizeClass) + 1) * kSmallStep
                                   : size_t{512} << (sizeClass - kSmallClasses);
}

void* FromSystem(size_t bytes) {
  requests.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(bytes);
}

void* Direct(size_t size, size_t alignment) {
  std::byte* base = static_cast<std::byte*>(FromSystem(size + alignment + kAlign));
  if (!base) return nullptr;
  // The first aligned address with room for the header before it.
  const uintptr_t first = reinterpret_cast<uintptr_t>(base) + kAlign;
  std::byte* block = base + kAlign + (alignment - first % alignment) % alignment;
  new (block - kAlign) Header{kDirect, base};
  return block;
}

void* Allocate(size_t size, int alignment) {
  const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : kAlign;
  const int sizeClass = ClassOf(size);
  if (sizeClass == kDirect || align > kAlign) return Direct(size, std::max(align, kAlign));
  Guard guard;
  std::byte* block;
  if (FreeBlock* reused = freeLists[static_cast<size_t>(sizeClass)]) {
    freeLists[static_cast<size_t>(sizeClass)] = reused->next;
    block = reinterpret_cast<std::byte*>(reused);
  } else {
    const size_t bytes = SizeOf(sizeClass) + kAlign;
    if (arenaLeft < bytes) {
      // What is left of the old arena stays uncut (and, untouched, out of memory).
      arenaAt = static_cast<std::byte*>(FromSystem(kArena));
      if (!arenaAt) return nullptr;
      arenaLeft = kArena;
    }
    std::byte* raw = arenaAt;
    arenaAt += bytes;
    arenaLeft -= bytes;
    block = raw + kAlign;
  }
  new (block - kAlign) Header{sizeClass, nullptr};
  return block;
}

void Free(void* memory) {
  if (!memory) return;
  std::byte* block = static_cast<std::byte*>(memory);
  Header header;
  std::memcpy(&header, block - kAlign, sizeof header);
  if (header.sizeClass == kDirect) {
    std::free(header.base);
    return;
  }
  Guard guard;
  auto* freed = reinterpret_cast<FreeBlock*>(block);
  freed->next = freeLists[static_cast<size_t>(header.sizeClass)];
  freeLists[static_cast<size_t>(header.sizeClass)] = freed;
}

// Before main, so that no block Bullet frees came from another heap.
const bool installed = [] {
  btAlignedAllocSetCustomAligned(Allocate, Free);
  return true;
}();

#else

void* Allocate(size_t size, int alignment) {
  requests.fetch_add(1, std::memory_order_relaxed);
  const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : 16;
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

// Counted but otherwise the system's, for the sanitizers.
const bool installed = [] {
  btAlignedAllocSetCustomAligned(Allocate, std::free);
  return true;
}();

#endif

}  // namespace

long BulletHeapRequests() {
  static_cast<void>(installed);
  return requests.load(std::memory_order_relaxed);
}

}  // namespace engine::physics_detail

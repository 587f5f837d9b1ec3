#include "bench/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}  // namespace

// The standard operator delete frees what malloc gave; out of line, so that the compiler pairs
// each delete with this new rather than with malloc.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

namespace bench {

long Allocations() {
  return allocations.load(std::memory_order_relaxed);
}

}  // namespace bench

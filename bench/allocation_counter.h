// Counts every heap allocation of the program it is linked into, for benchmarks that must not
// allocate per frame.
#pragma once

namespace bench {

// Allocations so far.
long Allocations();

}  // namespace bench

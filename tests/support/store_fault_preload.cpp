// Loaded into a program by LD_PRELOAD: injects RUNNER_STORE_FAULT under its store.
#include <cstdio>
#include <cstdlib>

#include "tests/support/store_fault.h"

namespace {

[[gnu::constructor]] void InjectFromEnvironment() {
  const char* spec = std::getenv("RUNNER_STORE_FAULT");
  if (spec && !testing_support::InjectStoreFaultFrom(spec))
    std::fprintf(stderr, "store fault: cannot read RUNNER_STORE_FAULT '%s'\n", spec);
}

}  // namespace

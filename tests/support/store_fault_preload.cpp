// Loaded into a program by LD_PRELOAD: injects RUNNER_STORE_FAULT under its store.
#include <cstdio>
#include <cstdlib>

#include "tests/support/store_fault.h"

namespace {

[[gnu::constructor]] void InjectFromEnvironment() {
  const char* text = std::getenv("RUNNER_STORE_FAULT");
  if (text && !testing_support::InjectStoreFaultFrom(text))
    std::fprintf(stderr, "store fault: cannot read RUNNER_STORE_FAULT '%s'\n", text);
}

}  // namespace

#include "platform/core/world_static.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
struct Entry {
  void* self;
  void (*reset)(void*);
};
// Made on first use: statics register themselves during the program's static start-up.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

void WorldStatics::ResetAll() {
  for (const Entry& e : Entries()) e.reset(e.self);
}

void WorldStatics::Register(void* self, Reset reset) {
  Entries().push_back({self, reset});
}

void WorldStatics::Unregister(void* self) {
  std::erase_if(Entries(), [self](const Entry& e) { return e.self == self; });
}

}  // namespace engine

// Fuzzes the script parser: any text gives commands or one fault line per bad line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const app::Script script =
      app::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  for (const auto& c : script.commands)
    if (c.seconds < 0 || c.frames < 0) __builtin_trap();
  return 0;
}

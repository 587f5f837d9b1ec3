// Keeps every shared library loaded now in memory until the process ends. SDL unloads the GL
// driver when its window goes, and with it the driver's globals that point at what it keeps
// for the life of the process; the leak check at exit would report all that as our leaks.
#pragma once

#include <dlfcn.h>
#include <link.h>

namespace render_test {

inline void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace render_test

# Fails when a source includes a folder it must not: the layers point down only, and the game's
# folders form no cycle (docs/architecture.md). Run as: cmake -DROOT=<source dir> -P this file.
set(rules
  # folder          may not include
  "platform|app/ game/"
  "game|app/"
  "game/flow|game/services/ game/ui/ game/economy/ game/gameplay/"
  "game/services|game/ui/ game/economy/ game/gameplay/"
  "game/ui|game/economy/ game/gameplay/"
  "game/economy|game/gameplay/")
set(faults "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  string(REPLACE " " ";" forbidden "${forbidden}")
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      foreach(prefix IN LISTS forbidden)
        if(line MATCHES "^#include \"${prefix}")
          file(RELATIVE_PATH shown "${ROOT}" "${source}")
          string(APPEND faults "${shown}: ${line} (${folder} may not include ${prefix})\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes against the layers:\n${faults}")
endif()

# The browser build (preset "web", emscripten): compiler flags for every target, and the page
# made of the runner program. Its libraries come from scripts/bootstrap-web, which builds them
# into RUNNER_WEB_PREFIX (the preset sets it, and points pkg-config there).

if(NOT EXISTS "${RUNNER_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The web libraries are missing: run scripts/bootstrap-web first")
endif()
# Libraries and CMake package files are looked up there first (emscripten brings a few of its
# own, SDL2 among them, that would fetch ports), never in the machine's own /usr.
list(PREPEND CMAKE_FIND_ROOT_PATH "${RUNNER_WEB_PREFIX}")

# SDL2_ttf built static names its target SDL2_ttf::SDL2_ttf-static; the renderer links the
# usual name.
find_package(SDL2_ttf REQUIRED CONFIG)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()

# Headers the browser's C++ library lacks under their C++20 names.
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)

# The engine guards every callback with try/catch; emscripten leaves catching off by default.
# That library's coroutines work under their old namespace, which its compiler calls deprecated.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# Makes the runner program into the page: build/web/index.html with index.js, index.wasm and
# index.data (the content and the font, in the page's file system where the program looks), and
# what makes it an app to install: the manifest, its icons and the service worker stamped with
# the build's version (web/stamp_page.cmake).
function(runner_web_page target)
  set(web ${PROJECT_SOURCE_DIR}/web)
  # The program's first choice of font, at the path it looks for it.
  set(font_path /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  find_file(RUNNER_WEB_FONT DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
  # Only the letters the game writes (Latin with its punctuation, and whatever else the
  # content's texts hold, such as the settings button's gear): the whole font is most of the
  # page's download.
  find_program(RUNNER_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_program(RUNNER_PYFTSUBSET pyftsubset NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(font ${CMAKE_BINARY_DIR}/font/DejaVuSans-Bold.ttf)
  set(font_text ${CMAKE_BINARY_DIR}/font/content_text.txt)
  add_custom_command(OUTPUT ${font}
    COMMAND ${RUNNER_PYTHON} ${web}/font_text.py ${PROJECT_SOURCE_DIR}/content ${font_text}
    COMMAND ${RUNNER_PYFTSUBSET} ${RUNNER_WEB_FONT}
            --unicodes=U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC
            --text-file=${font_text} --drop-tables+=FFTM --output-file=${font}
    DEPENDS ${RUNNER_WEB_FONT} ${web}/font_text.py ${content_files}
    VERBATIM)
  add_custom_target(${target}_font DEPENDS ${font})
  add_dependencies(${target} ${target}_font)
  # The page plays its content as checked (--content-checked): it is checked here, at the build,
  # by the same program built to run under node, and a fault stops the build with its lines.
  add_executable(${target}_check $<TARGET_PROPERTY:${target},SOURCES>)
  target_link_libraries(${target}_check PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  set_target_properties(${target}_check PROPERTIES
    SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/check)
  # Little optimised: it runs once per build of the content.
  target_link_options(${target}_check PRIVATE
    -O1 -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sMAX_WEBGL_VERSION=2 -lidbfs.js
    # Compiled as it loads: that emscripten would fetch() the file, which node cannot do by path.
    -sWASM_ASYNC_COMPILATION=0)
  find_program(RUNNER_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(checked ${CMAKE_BINARY_DIR}/check/content_checked)
  add_custom_command(OUTPUT ${checked}
    COMMAND ${RUNNER_NODE} $<TARGET_FILE:${target}_check> --check-content
            --content ${PROJECT_SOURCE_DIR}/content
    COMMAND ${CMAKE_COMMAND} -E touch ${checked}
    DEPENDS ${target}_check ${content_files}
    VERBATIM)
  add_custom_target(${target}_content_check DEPENDS ${checked})
  add_dependencies(${target} ${target}_content_check)
  file(GLOB icons CONFIGURE_DEPENDS ${web}/icons/*.png)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME index
    SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS "${web}/shell.html;${web}/glue.js;${web}/page_life.js;${web}/sw.js;${web}/manifest.webmanifest;${web}/stamp_page.cmake;${icons};${content_files};${font}")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    # The renderer uses WebGL 2's core alone; turning every extension on is a round trip to
    # the GPU process each, at the start.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sENVIRONMENT=web
    -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=ccall
    "SHELL:--shell-file ${web}/shell.html"
    "SHELL:--pre-js ${web}/glue.js"
    "SHELL:--pre-js ${web}/page_life.js"
    -sMINIFY_HTML=0
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    # The content's schema is for editors; the program never reads it.
    "SHELL:--exclude-file */content/schema.json"
    "SHELL:--preload-file ${font}@${font_path}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DWEB=${web} -DOUT=${CMAKE_BINARY_DIR} -P ${web}/stamp_page.cmake
    VERBATIM)
endfunction()

# The track benchmark (bench/track.cpp) built for the browser: build/web/bench/track.js and
# track.wasm, which web/bench/track.mjs runs in headless Chromium beside the native program.
function(runner_web_track_bench)
  set(bench ${PROJECT_SOURCE_DIR}/bench)
  pkg_check_modules(WEB_BENCH_BULLET REQUIRED IMPORTED_TARGET bullet)
  add_executable(track_web ${bench}/track.cpp ${bench}/allocation_counter.cpp)
  target_include_directories(track_web PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(track_web PRIVATE platform_physics platform_host
                                          PkgConfig::WEB_BENCH_BULLET)
  set_target_properties(track_web PROPERTIES
    OUTPUT_NAME track
    SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_options(track_web PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web)
endfunction()

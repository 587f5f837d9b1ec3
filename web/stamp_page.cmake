# After the page is linked: gives the service worker the build's version and the page's files,
# puts the files' sizes into index.html for the loading bar, and copies the manifest and icons.
#   cmake -DWEB=<web folder> -DOUT=<build folder> -P stamp_page.cmake
cmake_minimum_required(VERSION 3.20)

set(sized index.js index.wasm index.data)
set(sizes "")
foreach(file IN LISTS sized)
  file(SIZE "${OUT}/${file}" size)
  string(APPEND sizes "\"${file}\": ${size}, ")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
file(READ "${OUT}/index.html" page)
string(REPLACE "{ /* RUNNER_FILE_SIZES */ }" "{ ${sizes} }" page "${page}")
file(WRITE "${OUT}/index.html" "${page}")

file(MAKE_DIRECTORY "${OUT}/icons")
file(COPY "${WEB}/manifest.webmanifest" DESTINATION "${OUT}")
file(GLOB icon_paths "${WEB}/icons/*.png")
file(COPY ${icon_paths} DESTINATION "${OUT}/icons")
set(icons "")
foreach(path IN LISTS icon_paths)
  get_filename_component(name "${path}" NAME)
  list(APPEND icons "icons/${name}")
endforeach()

# The version: a hash of every file the worker keeps, so any change is a new build.
set(kept index.html ${sized} manifest.webmanifest ${icons})
set(digests "")
foreach(file IN LISTS kept)
  file(SHA256 "${OUT}/${file}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 RUNNER_VERSION)
list(JOIN kept "," RUNNER_FILES)
string(PREPEND RUNNER_FILES "./,")
configure_file("${WEB}/sw.js" "${OUT}/sw.js" @ONLY)

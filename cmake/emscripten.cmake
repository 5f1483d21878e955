# Cross-compiling for the browser (WebAssembly) with Debian's emscripten
# package, for the project and for raylib's web build (install-deps.sh). What
# it builds for node (the demo player, the unit tests) runs under the node
# emscripten itself uses, which CMake and ctest then use to start every test
# program.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's link step runs JavaScript tools that need acorn, which Debian
# installs as a node module outside node's default search path.
find_path(GRIDCASTER_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT GRIDCASTER_NODE_MODULES)
  message(FATAL_ERROR "no acorn node module: install node-acorn (scripts/install-deps.sh does)")
endif()
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${GRIDCASTER_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${GRIDCASTER_NODE_MODULES})

# node 18 and later would fetch the .wasm with their fetch, which takes no
# file names; without it, emscripten's output reads the file instead.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)

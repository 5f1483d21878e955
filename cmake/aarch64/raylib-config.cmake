# raylib for the aarch64 unit tests. They link the raylib test double, never
# raylib itself, so only raylib.h is needed, and it is the same on every
# architecture: the header of the project's own raylib build (or of a system
# raylib) serves. Programs that would link real raylib are not built here.
find_path(RAYLIB_HEADER_DIR raylib.h
  HINTS "${CMAKE_CURRENT_LIST_DIR}/../../.cache/raylib/install/include" /usr/include /usr/local/include
  NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT RAYLIB_HEADER_DIR)
  set(raylib_FOUND FALSE)
  set(raylib_NOT_FOUND_MESSAGE "no raylib.h: run scripts/install-deps.sh first")
  return()
endif()
if(NOT TARGET raylib)
  add_library(raylib INTERFACE IMPORTED)
  set_target_properties(raylib PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RAYLIB_HEADER_DIR}")
endif()

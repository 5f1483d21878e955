# The version of the header raylib-config.cmake hands out: the one its
# RAYLIB_VERSION_MAJOR and RAYLIB_VERSION_MINOR lines name.
set(PACKAGE_VERSION_COMPATIBLE FALSE)
foreach(dir "${CMAKE_CURRENT_LIST_DIR}/../../.cache/raylib/install/include" /usr/include /usr/local/include)
  if(EXISTS "${dir}/raylib.h")
    file(STRINGS "${dir}/raylib.h" version_lines REGEX "#define RAYLIB_VERSION_(MAJOR|MINOR) ")
    string(REGEX REPLACE ".*MAJOR +([0-9]+).*MINOR +([0-9]+).*" "\\1.\\2" PACKAGE_VERSION "${version_lines}")
    if(NOT PACKAGE_VERSION VERSION_LESS PACKAGE_FIND_VERSION)
      set(PACKAGE_VERSION_COMPATIBLE TRUE)
    endif()
    break()
  endif()
endforeach()

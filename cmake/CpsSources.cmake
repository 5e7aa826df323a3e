# Source discovery. Every library and program takes the files present in its
# folder, so adding a file needs no CMake change; CONFIGURE_DEPENDS makes the
# build notice added or removed files without a manual re-configure.
#
# Backend files live in a sub-folder named after the backend and carry its name
# in the suffix (linux/pipe.linux.cpp, win32/pipe.win32.cpp); only the current
# backend's files are compiled.

# cps_glob_sources(<out> <dir> [BACKEND <name>] [HEADERS <out_headers>])
#   <out>:         <dir>/*.cpp and <dir>/<name>/*.<name>.cpp
#   <out_headers>: the headers beside them (listed in the target for IDEs)
function(cps_glob_sources out dir)
  cmake_parse_arguments(arg "" "BACKEND;HEADERS" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${dir}/*.h")
  if(arg_BACKEND)
    file(GLOB backend_sources CONFIGURE_DEPENDS
      "${dir}/${arg_BACKEND}/*.${arg_BACKEND}.cpp")
    file(GLOB backend_headers CONFIGURE_DEPENDS "${dir}/${arg_BACKEND}/*.h")
    list(APPEND sources ${backend_sources})
    list(APPEND headers ${backend_headers})
  endif()
  set(${out} ${sources} PARENT_SCOPE)
  if(arg_HEADERS)
    set(${arg_HEADERS} ${headers} PARENT_SCOPE)
  endif()
endfunction()

# cps_require_targets(<result_var> <what> <target>...)
#   Sets <result_var> to TRUE when every target exists; otherwise FALSE, with a
#   status message saying which one <what> is waiting for.
function(cps_require_targets result what)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      message(STATUS "${what}: skipped, ${target} is not built (no sources yet)")
      set(${result} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Running the Windows builds on a Linux host: CTest starts every Windows test
# program through scripts/wine-run, which keeps a Wine prefix of this build's
# own under <build>/wineprefix (created on first use) and sets up the
# environment for each run. A developer's own CMAKE_CROSSCOMPILING_EMULATOR
# takes precedence.
#
# Also writes <build>/wine, a shortcut for running any program of this build
# by hand: build/win32/wine build/win32/bin/cps_child.exe ...

if(NOT (WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX))
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPS_WINE_ARCH win64)
else()
  set(CPS_WINE_ARCH win32)
endif()
set(CPS_WINE_PREFIX "${PROJECT_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix used to run this build's Windows programs")
set(CPS_WINE_RUN "${PROJECT_SOURCE_DIR}/scripts/wine-run")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${CPS_WINE_RUN};${CPS_WINE_ARCH};${CPS_WINE_PREFIX}")
endif()

file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/wine" @ONLY CONTENT [=[
#!/bin/sh
# Runs a Windows program of this build under Wine in the build's own prefix;
# "--start" / "--stop" keep a Wine server for a whole test run.
exec "@CPS_WINE_RUN@" @CPS_WINE_ARCH@ "@CPS_WINE_PREFIX@" "$@"
]=])
file(CHMOD "${PROJECT_BINARY_DIR}/wine"
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                 GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# cps_wine_path(<out> <unix_path>): the path a program under Wine uses for a
# file of the host (Wine maps drive Z: to the host's root).
function(cps_wine_path out unix_path)
  string(REPLACE "/" "\\" windows_path "Z:${unix_path}")
  set(${out} "${windows_path}" PARENT_SCOPE)
endfunction()

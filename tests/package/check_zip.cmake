# package.zip: the Windows archives as a user meets them, each unpacked into
# an empty folder. The program's: consolewindow.exe with the licence, needing
# no MinGW DLL (objdump -p), answering --version, and started from there
# under Wine it shows its window with the interpreter's prompt and its icon
# (the window probe looks, then closes it; Wine does not tell another
# process a window's icon, so there the window tests check the icon). The development one: headers,
# libraries, CMake package files and the examples, which build with the
# cross toolchain against it and run a child.
include("${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake")

set(packages "${BUILD_DIR}/packages")
set(work "${WORK_DIR}/zip")
set(version "${PROJECT_VERSION}")
file(REMOVE_RECURSE "${work}")

# unpack(<folder_var> <name>): <name>.zip unpacked into an empty folder;
# gives the folder the archive holds, consoleprocess-<version>-<system>.
function(unpack out name)
  set(zip "${packages}/${name}.zip")
  if(NOT EXISTS "${zip}")
    message(FATAL_ERROR "no package ${zip}")
  endif()
  file(MAKE_DIRECTORY "${work}/${name}")
  file(ARCHIVE_EXTRACT INPUT "${zip}" DESTINATION "${work}/${name}")
  set(${out} "${work}/${name}/consoleprocess-${version}-${PACKAGE_SYSTEM}" PARENT_SCOPE)
endfunction()

# has_files(<folder> <file>...): the folder holds those files, and nothing
# else when EXACTLY comes first.
function(has_files folder)
  set(exactly FALSE)
  if(ARGV1 STREQUAL "EXACTLY")
    set(exactly TRUE)
    list(REMOVE_AT ARGN 0)
  endif()
  file(GLOB_RECURSE held RELATIVE "${folder}" "${folder}/*")
  foreach(file IN LISTS ARGN)
    if(NOT file IN_LIST held)
      message(FATAL_ERROR "${folder} holds no ${file}; it holds:\n${held}")
    endif()
  endforeach()
  if(exactly)
    list(REMOVE_ITEM held ${ARGN})
    if(held)
      message(FATAL_ERROR "${folder} holds more than it should: ${held}")
    endif()
  endif()
endfunction()

unpack(program "consolewindow-${version}-${PACKAGE_SYSTEM}")
has_files("${program}" EXACTLY consolewindow.exe LICENSE CHANGELOG.md)
check_no_runtime_dll("${program}/consolewindow")
check_program_output("${program}/consolewindow" "consolewindow ${version}\n[^\n]*\nMIT License\n" --version)

# The program and the probe side by side (a pipeline runs its commands at
# once); the probe closes the window once it has seen it.
execute_process(
  COMMAND ${EMULATOR} "${program}/consolewindow.exe"
  COMMAND ${EMULATOR} "${PROBE}" close-shown 40
  WORKING_DIRECTORY "${program}"
  TIMEOUT 120
  RESULTS_VARIABLE statuses OUTPUT_VARIABLE seen ERROR_VARIABLE errors)
string(REPLACE "\r" "" seen "${seen}")
# Wine does not answer another process's question for a window's icon
# (WM_GETICON): there the window tests check the icon from inside.
if(NOT statuses STREQUAL "0;0" OR NOT seen MATCHES "^(icon|icon not told)\n$")
  message(FATAL_ERROR "the unpacked program did not show its window with its icon and end "
                      "(program, probe: ${statuses}):\n${seen}${errors}")
endif()
message(STATUS "the unpacked program showed its window and closed; its icon: ${seen}")

unpack(development "consoleprocess-dev-${version}-${PACKAGE_SYSTEM}")
has_files("${development}" LICENSE
  include/ConsoleProcess/process/ConsoleProcess.h include/ConsoleProcess/process/Version.h
  include/ConsoleProcess/platform/Types.h
  lib/libconsoleprocess.a lib/libconsoleprocess_platform.a
  lib/cmake/ConsoleProcess/ConsoleProcessConfig.cmake lib/cmake/ConsoleProcess/ConsoleProcessTargets.cmake
  lib/pkgconfig/consoleprocess.pc
  examples/CMakeLists.txt examples/run_command.cpp)
check_configure_and_build("${development}/examples" "${work}/examples"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DConsoleProcess_DIR=${development}/lib/cmake/ConsoleProcess")
check_no_runtime_dll("${work}/examples/run_command")
check_program_output("${work}/examples/run_command" "one\ntwo\nexit code 3\n" "cmd /c echo one& echo two>&2& exit 3")
message(STATUS "the Windows archives hold what they should")

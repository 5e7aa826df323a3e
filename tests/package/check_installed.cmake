# Installs the build into a fresh prefix, checks what went there (only public
# headers, each compiling on its own), and builds and runs examples/ against
# it as a user would.
include("${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake")

set(work "${WORK_DIR}/installed")
set(prefix "${work}/prefix")
file(REMOVE_RECURSE "${work}")
check_run(output "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

# Headers: everything under include/ConsoleProcess, only public ones (those of
# the include/ folders, and the generated version header), all of those of
# the component and the platform layer.
file(GLOB_RECURSE installed RELATIVE "${prefix}/include" "${prefix}/include/*")
file(GLOB_RECURSE public RELATIVE "${SOURCE_DIR}/platform/include" "${SOURCE_DIR}/platform/include/*.h")
file(GLOB_RECURSE component RELATIVE "${SOURCE_DIR}/process/include" "${SOURCE_DIR}/process/include/*.h")
list(APPEND public ${component} process/Version.h)
file(GLOB_RECURSE private RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/platform/src/*.h" "${SOURCE_DIR}/platform/gui/*.h" "${SOURCE_DIR}/process/src/*.h")
list(TRANSFORM private REPLACE "^.*/" "")
foreach(header IN LISTS installed)
  if(NOT header MATCHES "^ConsoleProcess/(.*)$")
    message(FATAL_ERROR "installed outside include/ConsoleProcess: include/${header}")
  endif()
  set(header "${CMAKE_MATCH_1}")
  get_filename_component(name "${header}" NAME)
  if(name IN_LIST private)
    message(FATAL_ERROR "private header installed: include/ConsoleProcess/${header}")
  endif()
  if(NOT header IN_LIST public)
    message(FATAL_ERROR "installed, but no public header: include/ConsoleProcess/${header}")
  endif()
endforeach()
file(GLOB needed RELATIVE "${SOURCE_DIR}/platform/include" "${SOURCE_DIR}/platform/include/platform/*.h")
list(APPEND needed ${component} process/Version.h)
foreach(header IN LISTS needed)
  if(NOT "ConsoleProcess/${header}" IN_LIST installed)
    message(FATAL_ERROR "public header not installed: ${header}")
  endif()
endforeach()
list(LENGTH installed count)
message(STATUS "${count} public headers installed, no private one")

# The examples, found through find_package. A cross build searches its own
# root only (CMAKE_FIND_ROOT_PATH), so it is told where the package is.
file(GLOB_RECURSE config "${prefix}/*/ConsoleProcessConfig.cmake")
if(NOT config)
  message(FATAL_ERROR "no ConsoleProcessConfig.cmake installed under ${prefix}")
endif()
get_filename_component(config_dir "${config}" DIRECTORY)
if(TOOLCHAIN_FILE)
  set(find "-DConsoleProcess_DIR=${config_dir}")
else()
  set(find "-DCMAKE_PREFIX_PATH=${prefix}")
endif()
check_configure_and_build("${SOURCE_DIR}/examples" "${work}/examples"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "${find}")

if(TARGET_WINDOWS)
  set(command "cmd /c echo one& echo two>&2& exit 3")
  set(lines "one\ntwo\nexit code 3\n")
  set(interpreter "cmd")
else()
  # No semicolons: they would split the CMake argument.
  set(command "sh -c 'echo one && echo two >&2 && printf \"a\\tb\" && exit 3'")
  set(lines "one\ntwo\na        b\nexit code 3\n")
  set(interpreter "sh")
endif()
set(talk "> echo hello\n< [^\n]*hello\n> echo from\n< [^\n]*from\n> echo WriteLn\n< [^\n]*WriteLn\n")
foreach(example run_command talk_to_child capture own_loop)
  check_no_runtime_dll("${work}/examples/${example}")
endforeach()
check_program_output("${work}/examples/run_command" "${lines}" "${command}")
check_program_output("${work}/examples/talk_to_child" "${talk}" "${interpreter}")

# The argument list, run and capture, and the program's own loops: each
# argument reaches the program as it was given here (an empty one cannot be
# given: CMake drops empty list elements).
if(TARGET_WINDOWS)
  check_program_output("${work}/examples/capture" "one\nerror: two\nexit code 3\n"
    cmd /c "echo one& echo two>&2& exit 3")
  check_program_output("${work}/examples/own_loop" "one\ntwo\nexit code 4\n"
    cmd /c "echo one& echo two& exit 4")
else()
  check_program_output("${work}/examples/capture"
    "\\[a b\\]\n\\[ \\]\n\\[q\"uo'te\\\\\\]\nerror: two\nexit code 3\n"
    sh -c "printf '[%s]\\n' \"$@\" && echo two >&2 && exit 3" sh "a b" " " "q\"uo'te\\")
  check_program_output("${work}/examples/own_loop" "one\ntwo\nexit code 4\n"
    sh -c "echo one && echo two && exit 4")
  if(EXISTS "${work}/examples/qt_loop")
    check_program_output("${work}/examples/qt_loop" "one\ntwo\nexit code 5\n"
      sh -c "echo one && echo two && exit 5")
  else()
    message(STATUS "qt_loop: not built (no Qt 6 found)")
  endif()
endif()

# The window layer, when this build has one: the package's component Gui
# (which finds Qt on Linux).
if(EXISTS "${config_dir}/ConsoleProcessGuiTargets.cmake")
  check_configure_and_build("${CMAKE_CURRENT_LIST_DIR}/uses_gui" "${work}/uses_gui"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "${find}")
  check_no_runtime_dll("${work}/uses_gui/uses_gui")
  check_program_output("${work}/uses_gui/uses_gui" "")
endif()

# Each installed header compiles on its own: one source file per header, in
# a project that uses the package (with the window layer when installed).
set(headers_project "${work}/headers-source")
set(sources)
set(index 0)
foreach(header IN LISTS installed)
  string(REGEX REPLACE "^ConsoleProcess/" "" header "${header}")
  math(EXPR index "${index} + 1")
  file(WRITE "${headers_project}/header${index}.cpp" "#include <${header}>\n")
  list(APPEND sources "header${index}.cpp")
endforeach()
set(libraries ConsoleProcess::ConsoleProcess)
set(components)
if(EXISTS "${config_dir}/ConsoleProcessGuiTargets.cmake")
  set(libraries ConsoleProcess::Gui ConsoleProcess::ConsoleProcess)
  set(components COMPONENTS Gui)
endif()
file(WRITE "${headers_project}/CMakeLists.txt" "\
cmake_minimum_required(VERSION 3.25)
project(CompilesEachHeader LANGUAGES CXX)
find_package(ConsoleProcess CONFIG REQUIRED ${components})
add_library(each_header OBJECT ${sources})
target_link_libraries(each_header PRIVATE ${libraries})
")
check_configure_and_build("${headers_project}" "${work}/headers"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "${find}")
message(STATUS "each of the ${index} installed headers compiles on its own")

# pkg-config, for a native build: the same example built by hand.
if(PKG_CONFIG AND NOT TOOLCHAIN_FILE)
  file(GLOB_RECURSE pc "${prefix}/*/consoleprocess.pc")
  get_filename_component(pc_dir "${pc}" DIRECTORY)
  check_run(flags "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${pc_dir}"
            "${PKG_CONFIG}" --cflags --libs consoleprocess)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  check_run(output "${CXX_COMPILER}" -std=c++20 -o "${work}/run_command_pkg_config"
            "${SOURCE_DIR}/examples/run_command.cpp" ${flags})
  check_program_output("${work}/run_command_pkg_config" "${lines}" "${command}")
endif()

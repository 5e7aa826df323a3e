# package.deb: the Debian packages and the .tar.gz archives as a user meets
# them. lintian finds no error (its warnings are printed); each .deb unpacked
# into a scratch root (dpkg -x, nothing installed into the machine) holds
# what it should, the window program's dependencies were found by
# dpkg-shlibdeps, the program answers --version, and the examples build
# against the unpacked root with find_package and with pkg-config and run a
# child.
include("${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake")

set(packages "${BUILD_DIR}/packages")
set(work "${WORK_DIR}/deb")
set(root "${work}/root")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${root}")
set(version "${PROJECT_VERSION}")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(dev "${packages}/consoleprocess-dev_${version}-1_${arch}.deb")
set(window "${packages}/consolewindow_${version}-1_${arch}.deb")

foreach(deb IN ITEMS "${dev}" "${window}")
  if(NOT EXISTS "${deb}")
    message(FATAL_ERROR "no package ${deb}")
  endif()
  # lintian exits non-zero for errors only.
  execute_process(COMMAND lintian --tag-display-limit 0 "${deb}"
    RESULT_VARIABLE status OUTPUT_VARIABLE tags ERROR_VARIABLE errors)
  string(REGEX MATCHALL "(^|\n)E: [^\n]*" failures "${tags}")
  if(NOT status STREQUAL "0" OR failures)
    message(FATAL_ERROR "lintian (${status}) finds errors in ${deb}:\n${tags}${errors}")
  endif()
  get_filename_component(name "${deb}" NAME)
  if(tags)
    message(STATUS "lintian ${name}: no errors; warnings and notes:\n${tags}")
  else()
    message(STATUS "lintian ${name}: clean")
  endif()
  check_run(output dpkg -x "${deb}" "${root}")
endforeach()

foreach(file IN ITEMS
    usr/include/ConsoleProcess/process/ConsoleProcess.h
    usr/include/ConsoleProcess/process/Version.h
    usr/${INSTALL_LIBDIR}/libconsoleprocess.a
    usr/${INSTALL_LIBDIR}/cmake/ConsoleProcess/ConsoleProcessConfig.cmake
    usr/${INSTALL_LIBDIR}/pkgconfig/consoleprocess.pc
    usr/share/doc/consoleprocess-dev/copyright
    usr/share/doc/consoleprocess-dev/examples/run_command.cpp
    usr/bin/consolewindow
    usr/share/applications/consolewindow.desktop
    usr/share/icons/hicolor/scalable/apps/consolewindow.svg
    usr/share/icons/hicolor/48x48/apps/consolewindow.png
    usr/share/man/man1/consolewindow.1.gz
    usr/share/doc/consolewindow/copyright)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "the packages hold no /${file}")
  endif()
endforeach()
# Stripped as Debian ships them: the program whole, the static libraries of
# their debug information.
foreach(file IN ITEMS usr/${INSTALL_LIBDIR}/libconsoleprocess.a usr/${INSTALL_LIBDIR}/libconsoleprocess_platform.a
                      usr/bin/consolewindow)
  check_run(sections objdump -h "${root}/${file}")
  if(sections MATCHES "\\.debug_info")
    message(FATAL_ERROR "/${file} carries debug information")
  endif()
endforeach()
file(READ "${root}/usr/share/doc/consolewindow/copyright" copyright)
if(NOT copyright MATCHES "License: Expat\n Permission is hereby granted")
  message(FATAL_ERROR "the copyright file names no MIT licence:\n${copyright}")
endif()

# Dependencies: found by dpkg-shlibdeps (Qt's and the C library's packages),
# the version the project's.
check_run(depends dpkg-deb --field "${window}" Depends)
foreach(needed libc6 libqt6widgets6 libstdc\\+\\+6)
  if(NOT depends MATCHES "(^|, )${needed} \\(>=")
    message(FATAL_ERROR "consolewindow does not depend on ${needed}: ${depends}")
  endif()
endforeach()
check_run(fields dpkg-deb --field "${dev}" Package Version)
if(NOT fields MATCHES "Package: consoleprocess-dev\n" OR NOT fields MATCHES "Version: ${version}-1\n")
  message(FATAL_ERROR "consoleprocess-dev says:\n${fields}")
endif()
check_run(answer "${root}/usr/bin/consolewindow" --version)
if(NOT answer MATCHES "^consolewindow ${version}\n")
  message(FATAL_ERROR "consolewindow --version says:\n${answer}")
endif()

# The examples as the package holds them, against the scratch root.
set(examples "${root}/usr/share/doc/consoleprocess-dev/examples")
check_configure_and_build("${examples}" "${work}/examples"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DCMAKE_PREFIX_PATH=${root}/usr")
set(command "sh -c 'echo one && echo two >&2 && exit 3'")
check_program_output("${work}/examples/run_command" "one\ntwo\nexit code 3\n" "${command}")
check_run(flags "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${root}/usr/${INSTALL_LIBDIR}/pkgconfig"
          "${PKG_CONFIG}" --cflags --libs consoleprocess)
separate_arguments(flags UNIX_COMMAND "${flags}")
check_run(output "${CXX_COMPILER}" -std=c++20 -o "${work}/run_command_pkg_config"
          "${examples}/run_command.cpp" ${flags})
check_program_output("${work}/run_command_pkg_config" "one\ntwo\nexit code 3\n" "${command}")

# The archives: the same trees (from the root of the prefix), in a folder
# consoleprocess-<version>-<system>.
function(check_archive name file)
  check_run(listing "${CMAKE_COMMAND}" -E tar tf "${packages}/${name}.tar.gz")
  foreach(expected "${file}" "share/doc/[a-z-]+/copyright")
    if(NOT listing MATCHES "(^|\n)consoleprocess-${version}-${PACKAGE_SYSTEM}/${expected}\n")
      message(FATAL_ERROR "${name}.tar.gz holds no ${expected}:\n${listing}")
    endif()
  endforeach()
endfunction()
check_archive("consoleprocess-dev-${version}-${PACKAGE_SYSTEM}" ${INSTALL_LIBDIR}/cmake/ConsoleProcess/ConsoleProcessConfig.cmake)
check_archive("consolewindow-${version}-${PACKAGE_SYSTEM}" bin/consolewindow)
message(STATUS "the Debian packages and archives hold what they should")

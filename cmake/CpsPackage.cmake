# Packages (cpack, or `make package` for every system): two components,
#   Development  consoleprocess-dev: headers, static libraries, CMake package
#                and pkg-config files, the examples' sources
#   Program      consolewindow: the console window, its desktop entry and icon
# Linux: a Debian package of each (run-time dependencies found by
# dpkg-shlibdeps) and a .tar.gz of each; Windows: a .zip of each. Every
# package carries the licence. They land in <build>/packages.

set(CPACK_PACKAGE_NAME consoleprocess)
set(CPACK_PACKAGE_VENDOR "The ConsoleProcess authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_CONTACT "${CPS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CpsCPackOptions.cmake")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Development)
if(TARGET consolewindow)
  list(APPEND CPACK_COMPONENTS_ALL Program)
endif()

set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "ConsoleProcess development files")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "console process component for C++20 (development files)
The console process component runs a program with its standard streams on
pipes or on a terminal of its own and delivers its output as lines, on the
main thread, in UTF-16 or UTF-8; it writes to the program, interrupts it,
ends its input and kills it or its whole process tree.
.
This package holds the headers, the static libraries (the component, the
platform layer under it and the window layer), the CMake package
(find_package(ConsoleProcess)), the pkg-config module consoleprocess and
the examples' sources.")
set(CPACK_COMPONENT_PROGRAM_DISPLAY_NAME "Console window")
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
    "window in front of the system's command interpreter
The console window shows the output of the command interpreter (the user's
shell, on a terminal of its own) in a text area and sends it the lines typed
into its edit, with a history of the commands sent, hidden input while the
terminal does not echo, Ctrl+C and Ctrl+D.")

# Archive names: <package>-<version>-<system>.
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(cps_package_system win64)
  else()
    set(cps_package_system win32)
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" cps_package_system)
  set(CPACK_GENERATOR DEB TGZ)
endif()
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
# The folder every archive unpacks into.
set(CPACK_PACKAGE_FILE_NAME "consoleprocess-${PROJECT_VERSION}-${cps_package_system}")
set(CPACK_ARCHIVE_DEVELOPMENT_FILE_NAME "consoleprocess-dev-${PROJECT_VERSION}-${cps_package_system}")
set(CPACK_ARCHIVE_PROGRAM_FILE_NAME "consolewindow-${PROJECT_VERSION}-${cps_package_system}")

# Debian: consoleprocess-dev_<version>-1_<arch>.deb, consolewindow_...
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE consoleprocess)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME consoleprocess-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The window layer's users build with Qt; the libraries themselves need only
# a C++20 compiler.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "qt6-base-dev, cmake, pkgconf")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME consolewindow)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION x11)
# The fonts the window asks for by their metric-compatible names.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "fonts-liberation2 | fonts-dejavu-core")

include(CPack)

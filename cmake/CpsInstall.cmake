# Installation: the libraries, their public headers, the CMake package
# (find_package(ConsoleProcess), targets ConsoleProcess::ConsoleProcess,
# ConsoleProcess::Platform and, as component Gui, ConsoleProcess::Gui) and a
# pkg-config file for the console component.
#
# Headers go to <prefix>/include/ConsoleProcess/{process,platform}/, so that
# folder names as common as process/ and platform/ stay out of the prefix's
# shared include folder; the targets (and pkg-config) put
# <prefix>/include/ConsoleProcess on the include path, so users still write
# #include <process/ConsoleProcess.h>.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(cps_include_dir "${CMAKE_INSTALL_INCLUDEDIR}/ConsoleProcess")
set(cps_package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/ConsoleProcess")

install(TARGETS ConsoleProcess_Platform ConsoleProcess_Component
  EXPORT ConsoleProcessTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development
  FILE_SET HEADERS DESTINATION "${cps_include_dir}" COMPONENT Development)
install(EXPORT ConsoleProcessTargets
  NAMESPACE ConsoleProcess::
  DESTINATION "${cps_package_dir}" COMPONENT Development)

# cps_install_strip_debug(<target>): a stripped install (cmake --install
# --strip, and so the packages) drops the static library's debug information
# as a program loses its; the symbols a linker needs stay.
function(cps_install_strip_debug target)
  if(NOT CMAKE_STRIP)
    return()
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>\"
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip --strip-debug of $<TARGET_FILE_NAME:${target}> failed (\${status})\")
      endif()
    endif()" COMPONENT Development)
endfunction()
cps_install_strip_debug(ConsoleProcess_Platform)
cps_install_strip_debug(ConsoleProcess_Component)

# The window layer is a package component of its own, so that a console-only
# user never needs Qt.
set(CPS_INSTALL_GUI FALSE)
if(TARGET ConsoleProcess_Gui)
  get_target_property(gui_excluded ConsoleProcess_Gui EXCLUDE_FROM_ALL)
  if(NOT gui_excluded)
    set(CPS_INSTALL_GUI TRUE)
  endif()
endif()
if(CPS_INSTALL_GUI)
  get_target_property(gui_header_sets ConsoleProcess_Gui HEADER_SETS)
  set(gui_headers)
  if(gui_header_sets)
    set(gui_headers FILE_SET HEADERS DESTINATION "${cps_include_dir}" COMPONENT Development)
  endif()
  install(TARGETS ConsoleProcess_Gui
    EXPORT ConsoleProcessGuiTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development
    ${gui_headers})
  install(EXPORT ConsoleProcessGuiTargets
    NAMESPACE ConsoleProcess::
    DESTINATION "${cps_package_dir}" COMPONENT Development)
  cps_install_strip_debug(ConsoleProcess_Gui)
endif()

# What the config file has to find before it loads the targets.
set(CPS_NEEDS_THREADS FALSE)
if(NOT WIN32)
  set(CPS_NEEDS_THREADS TRUE)
endif()
set(CPS_GUI_NEEDS_QT FALSE)
if(CPS_INSTALL_GUI AND NOT WIN32)
  set(CPS_GUI_NEEDS_QT TRUE)
endif()

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/ConsoleProcessConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/package/ConsoleProcessConfig.cmake"
  INSTALL_DESTINATION "${cps_package_dir}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/package/ConsoleProcessConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/package/ConsoleProcessConfig.cmake"
  "${PROJECT_BINARY_DIR}/package/ConsoleProcessConfigVersion.cmake"
  DESTINATION "${cps_package_dir}" COMPONENT Development)

# pkg-config: the component and the platform layer, static libraries, so
# the system libraries they need are part of Libs.
if(WIN32)
  set(cps_pc_system_libs "-lkernel32 -luser32")
  if(MINGW AND CPS_STATIC_RUNTIME)
    string(APPEND cps_pc_system_libs " -static")
  endif()
else()
  set(cps_pc_system_libs "-pthread")
endif()
# The prefix is found from the file's own place, so that an installed tree
# can be moved (or installed with cmake --install --prefix).
file(RELATIVE_PATH cps_pc_prefix "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
string(REGEX REPLACE "/$" "" cps_pc_prefix "\${pcfiledir}/${cps_pc_prefix}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/consoleprocess.pc.in"
               "${PROJECT_BINARY_DIR}/package/consoleprocess.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/package/consoleprocess.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT Development)

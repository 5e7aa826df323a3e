# Installation beside the libraries: the console window (component Program:
# the program, its desktop entry, icon and manual page) and, for each
# component, the licence, the changelog and, for Development, the examples'
# sources.
#
# Linux: the Debian layout, documentation in share/doc/<package>/ (copyright,
# changelog.gz, changelog.Debian.gz), lintian overrides. Windows: the program and LICENSE at the
# top of the tree, as a folder unpacked from a .zip is used.

include(GNUInstallDirs)

set(CPS_PACKAGE_MAINTAINER "The ConsoleProcess authors <consoleprocess@example.org>"
    CACHE STRING "The maintainer named in the packages")

set(cps_generated_doc "${PROJECT_BINARY_DIR}/package/doc")
file(MAKE_DIRECTORY "${cps_generated_doc}")

# gzip -9n: the best compression, no file name or time stamp inside, as
# Debian wants its documentation compressed.
function(cps_gzip source target)
  find_program(CPS_GZIP gzip REQUIRED)
  execute_process(COMMAND "${CPS_GZIP}" -9nc "${source}"
    OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} failed (${status})")
  endif()
endfunction()

# cps_install_lintian_overrides(<package> <component>): the packages are made
# here, not uploaded to Debian, so their one changelog entry closes no bug
# that asked Debian for them, as lintian expects of a package's first upload.
function(cps_install_lintian_overrides package component)
  file(WRITE "${cps_generated_doc}/${package}.lintian-overrides" "${package}: initial-upload-closes-no-bugs\n")
  install(FILES "${cps_generated_doc}/${package}.lintian-overrides"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME ${package} COMPONENT ${component})
endfunction()

if(NOT WIN32)
  # The Debian copyright file (machine-readable format), with the holders
  # LICENSE names, and changelog; the changelog's date is the build's, or
  # SOURCE_DATE_EPOCH's for a reproducible build.
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" cps_license)
  string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" cps_license "${cps_license}")
  string(REGEX REPLACE "\n\n" "\n.\n" cps_license "${cps_license}")
  string(REGEX REPLACE "\n$" "" cps_license "${cps_license}")
  string(REPLACE "\n" "\n " cps_license " ${cps_license}")
  string(REGEX REPLACE "^Copyright \\(c\\) " "" cps_copyright "${CPS_COPYRIGHT}")
  file(WRITE "${cps_generated_doc}/copyright" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ConsoleProcess

Files: *
Copyright: ${cps_copyright}
License: Expat
${cps_license}
")
  string(TIMESTAMP cps_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE "${cps_generated_doc}/changelog.Debian" "\
consoleprocess (${PROJECT_VERSION}-1) unstable; urgency=medium

  * Release ${PROJECT_VERSION}; what changed is in changelog.gz.

 -- ${CPS_PACKAGE_MAINTAINER}  ${cps_date}
")
  cps_gzip("${cps_generated_doc}/changelog.Debian" "${cps_generated_doc}/changelog.Debian.gz")
  cps_gzip("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${cps_generated_doc}/changelog.gz")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
  set(cps_doc_files "${cps_generated_doc}/copyright" "${cps_generated_doc}/changelog.gz"
      "${cps_generated_doc}/changelog.Debian.gz")
  install(FILES ${cps_doc_files}
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/consoleprocess-dev" COMPONENT Development)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/consoleprocess-dev/examples" COMPONENT Development)
  cps_install_lintian_overrides(consoleprocess-dev Development)
else()
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    DESTINATION . COMPONENT Development)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION examples COMPONENT Development)
endif()

if(NOT TARGET consolewindow)
  return()
endif()

if(WIN32)
  install(TARGETS consolewindow RUNTIME DESTINATION . COMPONENT Program)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    DESTINATION . COMPONENT Program)
  return()
endif()

install(TARGETS consolewindow RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Program)
install(FILES "${PROJECT_SOURCE_DIR}/app/consolewindow.desktop"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications" COMPONENT Program)
install(FILES "${PROJECT_SOURCE_DIR}/app/icons/consolewindow.svg"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps" COMPONENT Program)
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/app/icons/consolewindow-${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
    RENAME consolewindow.png COMPONENT Program)
endforeach()
cps_gzip("${PROJECT_SOURCE_DIR}/app/consolewindow.1" "${cps_generated_doc}/consolewindow.1.gz")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/app/consolewindow.1")
install(FILES "${cps_generated_doc}/consolewindow.1.gz"
  DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT Program)
install(FILES ${cps_doc_files}
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/consolewindow" COMPONENT Program)
cps_install_lintian_overrides(consolewindow Program)

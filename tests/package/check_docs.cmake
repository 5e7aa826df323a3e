# package.docs: the API reference builds from the public headers and the
# README without a single warning (an undocumented public class or function
# is one), into a folder of its own, and has its pages.
include("${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake")

set(out "${WORK_DIR}/docs")
file(REMOVE_RECURSE "${out}")
file(MAKE_DIRECTORY "${out}")
file(READ "${DOXYFILE}" config)
file(WRITE "${out}/Doxyfile" "${config}\nOUTPUT_DIRECTORY = ${out}\nWARN_LOGFILE =\n")
execute_process(COMMAND "${DOXYGEN}" "${out}/Doxyfile"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status STREQUAL "0" OR NOT errors STREQUAL "")
  message(FATAL_ERROR "doxygen (${status}) did not end cleanly:\n${errors}")
endif()
foreach(page index.html classcps_1_1TConsoleProcess.html readme_c_use.html)
  if(NOT EXISTS "${out}/html/${page}")
    message(FATAL_ERROR "the reference has no ${page}")
  endif()
endforeach()
message(STATUS "docs: built without warnings")

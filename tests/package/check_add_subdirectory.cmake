# Builds embedded/, an outside project that adds the source tree with
# add_subdirectory and default options; its configure step checks that only
# the libraries came along and that nothing leaked into it.
include("${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake")

set(work "${WORK_DIR}/add_subdirectory")
check_configure_and_build("${CMAKE_CURRENT_LIST_DIR}/embedded" "${work}"
  "-DCONSOLEPROCESS_SOURCE_DIR=${SOURCE_DIR}")
check_no_runtime_dll("${work}/embedded")
check_program_output("${work}/embedded" "ConsoleProcess ${PROJECT_VERSION}\n")

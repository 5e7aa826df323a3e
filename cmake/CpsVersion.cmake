# The version header, <process/Version.h>, generated from the project's
# version into the build tree and installed with the component's headers.

set(CPS_GENERATED_INCLUDE_DIR "${PROJECT_BINARY_DIR}/generated/include")
configure_file("${CMAKE_CURRENT_LIST_DIR}/Version.h.in"
               "${CPS_GENERATED_INCLUDE_DIR}/process/Version.h" @ONLY)

# The version header, <process/Version.h>, generated from the project's
# version into the build tree and installed with the component's headers.

set(CPS_GENERATED_INCLUDE_DIR "${PROJECT_BINARY_DIR}/generated/include")
configure_file("${CMAKE_CURRENT_LIST_DIR}/Version.h.in"
               "${CPS_GENERATED_INCLUDE_DIR}/process/Version.h" @ONLY)

# The copyright line is written in LICENSE alone; the program's --version,
# its Windows resources and the Debian copyright files take it from there.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" CPS_COPYRIGHT REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
if(NOT CPS_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) <year> <holders>\"")
endif()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

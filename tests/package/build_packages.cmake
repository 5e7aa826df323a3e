# package.build: makes this build's packages once (cpack into
# <build>/packages); the other package.* tests look at them.
include("${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake")

file(REMOVE_RECURSE "${BUILD_DIR}/packages")
check_run(output "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${BUILD_DIR}/packages")
file(GLOB made RELATIVE "${BUILD_DIR}/packages" "${BUILD_DIR}/packages/*.deb"
     "${BUILD_DIR}/packages/*.tar.gz" "${BUILD_DIR}/packages/*.zip")
message(STATUS "packages: ${made}")

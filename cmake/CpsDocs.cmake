# The API reference: `docs` builds HTML with Doxygen into <build>/docs/html
# from the public headers (their /// comments are the text) and the README,
# whose sections become its pages. Any warning, an undocumented public class
# or function among them, fails the build.

find_package(Doxygen 1.9 OPTIONAL_COMPONENTS dot)
if(NOT DOXYGEN_FOUND)
  message(STATUS "docs: skipped, Doxygen not found")
  return()
endif()

set(cps_docs_dir "${PROJECT_BINARY_DIR}/docs")
set(cps_docs_pages "${cps_docs_dir}/pages")
# The README split into pages; done again when the README changes.
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY
  CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/README.md")
include("${CMAKE_CURRENT_LIST_DIR}/CpsReadmePages.cmake")
cps_readme_pages("${PROJECT_SOURCE_DIR}/README.md" "${cps_docs_pages}" cps_docs_page_files)

set(DOXYGEN_PROJECT_NAME "ConsoleProcess")
set(DOXYGEN_PROJECT_NUMBER "${PROJECT_VERSION}")
set(DOXYGEN_PROJECT_BRIEF "${PROJECT_DESCRIPTION}")
set(DOXYGEN_OUTPUT_DIRECTORY "${cps_docs_dir}")
set(DOXYGEN_STRIP_FROM_PATH
    "${PROJECT_SOURCE_DIR}/process/include" "${PROJECT_SOURCE_DIR}/platform/include"
    "${CPS_GENERATED_INCLUDE_DIR}" "${cps_docs_pages}")
set(DOXYGEN_STRIP_FROM_INC_PATH ${DOXYGEN_STRIP_FROM_PATH})
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_FILE_PATTERNS *.h *.md)
set(DOXYGEN_RECURSIVE YES)
set(DOXYGEN_IMAGE_PATH "${PROJECT_SOURCE_DIR}/docs")
set(DOXYGEN_EXTRACT_ALL NO)
set(DOXYGEN_EXTRACT_PRIVATE NO)
set(DOXYGEN_EXTRACT_STATIC YES)
set(DOXYGEN_JAVADOC_AUTOBRIEF YES)
set(DOXYGEN_INHERIT_DOCS YES)
# A comment above several declarations (a getter and its setter) is a member
# group's: each member of it gets the text.
set(DOXYGEN_DISTRIBUTE_GROUP_DOC YES)
set(DOXYGEN_SORT_MEMBER_DOCS NO)
set(DOXYGEN_QUIET YES)
set(DOXYGEN_WARN_IF_UNDOCUMENTED YES)
set(DOXYGEN_WARN_IF_DOC_ERROR YES)
set(DOXYGEN_WARN_NO_PARAMDOC NO)
set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
set(DOXYGEN_GENERATE_HTML YES)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_GENERATE_TREEVIEW YES)
set(DOXYGEN_HAVE_DOT ${DOXYGEN_DOT_FOUND})
set(DOXYGEN_DOT_IMAGE_FORMAT svg)
set(DOXYGEN_MARKDOWN_SUPPORT YES)
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE "${cps_docs_pages}/index.md")

doxygen_add_docs(docs
  "${PROJECT_SOURCE_DIR}/process/include"
  "${PROJECT_SOURCE_DIR}/platform/include"
  "${CPS_GENERATED_INCLUDE_DIR}"
  ${cps_docs_page_files}
  COMMENT "API reference (Doxygen): ${cps_docs_dir}/html/index.html")

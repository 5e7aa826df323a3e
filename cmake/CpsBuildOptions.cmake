# Compiler and linker settings shared by every target of the project. They are
# directory settings: an enclosing project's own targets never see them.

# Instrumentation applies to the whole build, GoogleTest included, so that the
# sanitizers see every frame (ThreadSanitizer needs all code instrumented).
if(CPS_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "CPS_SANITIZE is supported with GCC and Clang only")
  endif()
  add_compile_options(-fsanitize=${CPS_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${CPS_SANITIZE})
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    # Unoptimised sanitizer builds are several times slower than -O1 ones
    # and find nothing more.
    add_compile_options(-O1)
  endif()
endif()

if(CPS_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CPS_BUILD_FUZZ needs clang (libFuzzer); "
                        "configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage instrumentation for everything; only the fuzz programs link the
  # fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Warnings and platform defines for the project's own targets (not for
# third-party code such as GoogleTest, which brings its own flags).
function(cps_target_defaults target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8 /permissive-)
    if(CPS_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(CPS_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(WIN32)
    # Wide-character Win32 API by default; Windows 7 is the oldest target
    # (PROC_THREAD_ATTRIBUTE_HANDLE_LIST needs Vista or later).
    target_compile_definitions(${target} PRIVATE
      UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  endif()
endfunction()

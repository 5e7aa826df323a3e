# Helpers of the check_*.cmake scripts (run with cmake -P).
cmake_minimum_required(VERSION 3.25)

include("${SETTINGS}")

# check_run(<output_var> <command>...): runs the command and gives its
# standard output, carriage returns dropped; fails the check, with all the
# command said, unless it exits with 0.
function(check_run out)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status STREQUAL "0")
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${output}${errors}")
  endif()
  string(REPLACE "\r" "" output "${output}")
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# check_configure_and_build(<source> <binary> <cmake arguments>...): an outside
# project built with this build's compiler (or toolchain) and generator.
function(check_configure_and_build source binary)
  file(REMOVE_RECURSE "${binary}")
  set(arguments -G "${GENERATOR}")
  if(TOOLCHAIN_FILE)
    list(APPEND arguments "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
  else()
    list(APPEND arguments "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
  endif()
  check_run(output "${CMAKE_COMMAND}" -S "${source}" -B "${binary}" ${arguments} ${ARGN})
  check_run(output "${CMAKE_COMMAND}" --build "${binary}" -j 4)
endfunction()

# check_program_output(<program> <regex> <arguments>...): runs a program of an
# outside project (under the emulator for Windows builds); fails unless its
# whole output matches the regular expression.
function(check_program_output program regex)
  check_run(output ${EMULATOR} "${program}${EXECUTABLE_SUFFIX}" ${ARGN})
  if(NOT output MATCHES "^${regex}$")
    message(FATAL_ERROR "unexpected output of ${program} ${ARGN}:\n${output}\n"
                        "expected (regular expression):\n${regex}")
  endif()
  message(STATUS "${program}: output as expected")
endfunction()

# check_no_runtime_dll(<program>): a Windows program built with MinGW imports
# none of MinGW's runtime DLLs, so it runs without them beside it.
function(check_no_runtime_dll program)
  if(NOT OBJDUMP)
    return()
  endif()
  check_run(output "${OBJDUMP}" -p "${program}${EXECUTABLE_SUFFIX}")
  string(REGEX MATCHALL "DLL Name: [^\n]*" imports "${output}")
  if(NOT imports)
    message(FATAL_ERROR "objdump -p lists no imported DLL of ${program}:\n${output}")
  endif()
  foreach(import IN LISTS imports)
    if(import MATCHES "libstdc\\+\\+|libgcc|libwinpthread")
      message(FATAL_ERROR "${program} needs MinGW's runtime: ${import}")
    endif()
  endforeach()
  message(STATUS "${program}: imports ${imports}")
endfunction()

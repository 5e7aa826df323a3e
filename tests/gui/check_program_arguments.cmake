# gui.ProgramArguments.PrintAndEnd: the console window's command line as a
# person types it: --help and --version print to the console the program was
# started from and end it with 0, an unknown argument is refused with 2 and
# a message on standard error; no window opens for any of them.
include("${SETTINGS}")

# run(<status> <output regex> <error regex> <argument>...)
function(run expected_status expected_output expected_error)
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGN} TIMEOUT 60
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE "\r" "" errors "${errors}")
  if(NOT status STREQUAL expected_status OR NOT output MATCHES "^${expected_output}$"
     OR NOT errors MATCHES "${expected_error}")
    message(FATAL_ERROR "consolewindow ${ARGN}: exit code ${status} (expected ${expected_status})\n"
                        "output:\n${output}\nexpected (regular expression):\n${expected_output}\n"
                        "error output:\n${errors}\nexpected to match:\n${expected_error}")
  endif()
  message(STATUS "consolewindow ${ARGN}: as expected")
endfunction()

string(REPLACE "." "\\." version "${VERSION}")
run(0 "consolewindow ${version}\nCopyright \\(c\\) [0-9]+ The ConsoleProcess authors\nMIT License\n" "" --version)
run(0 "Usage: consolewindow \\[--help \\| --version\\]\n.*\n  --help     print this help and exit\n  --version  print the version and exit\n" ""
    --help)
run(2 "" "consolewindow: unknown argument '--bogus'\nTry 'consolewindow --help'\\.\n" --bogus)
run(2 "" "consolewindow: unknown argument 'extra'\n" --version extra)

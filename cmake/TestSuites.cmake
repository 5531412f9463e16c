# Lists the tests of a GoogleTest executable and writes one CTest entry per test suite, which
# runs the suite's tests in one process (--gtest_filter=Suite.*). Run after linking the
# executable (corvane_test), with:
#   -DEXE=<executable> -DOUT=<file to write> -DNAME=<executable's target>
#   -DWORKING_DIRECTORY=<dir> -DTIMEOUT=<seconds> [-DENVIRONMENT=<VAR=value;...>]
# Every entry carries the label NAME; a suite whose tests all skipped shows as skipped.

cmake_minimum_required(VERSION 3.25)

set(listing_env)
foreach(setting IN LISTS ENVIRONMENT)
  list(APPEND listing_env "${setting}")
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${listing_env} ${EXE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  TIMEOUT 120
  RESULT_VARIABLE result
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${listing}\n${errors}")
endif()

# Suite lines start in the first column and end in a dot ("Prefix/Suite." for instantiated
# suites), their tests follow indented ("Name/0  # GetParam() = ..."); other lines (what a main
# prints) are neither. The comments go first: a printed parameter may hold brackets or
# semicolons, which would upset the list of lines (test and suite names never hold them).
string(REGEX REPLACE "  # [^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(suite AND line MATCHES "^  ([^ ]+)$")
    if(NOT suite IN_LIST suites)
      list(APPEND suites "${suite}")
    endif()
  elseif(NOT line STREQUAL "")
    set(suite)
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${EXE} lists no tests:\n${listing}")
endif()

# What GoogleTest ends its output with when every test it ran skipped (nothing failed or
# leaked after it).
set(all_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")

set(script "# Written by cmake/TestSuites.cmake from the test list of ${NAME}.\n")
# A suite name that another executable's entries already took gets the executable's name added
# (the test files of all folders are read in one go, so the names seen stay known).
macro(_add_entry title filter)
  string(APPEND script
    "set(entry [==[${title}]==])\n"
    "if(DEFINED \"corvane_test_entry_\${entry}\")\n"
    "  string(APPEND entry [==[ (${NAME})]==])\n"
    "endif()\n"
    "set(\"corvane_test_entry_\${entry}\" 1)\n"
    "add_test(\"\${entry}\" [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties(\"\${entry}\" PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " TIMEOUT ${TIMEOUT} LABELS [==[${NAME}]==] SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==]")
  if(ENVIRONMENT)
    string(APPEND script " ENVIRONMENT [==[${ENVIRONMENT}]==]")
  endif()
  string(APPEND script ")\n")
endmacro()

foreach(suite IN LISTS suites)
  _add_entry("${suite}" "${suite}.*")
endforeach()

file(WRITE "${OUT}.new" "${script}")
file(RENAME "${OUT}.new" "${OUT}")

# Lists the test suites of a GoogleTest executable and writes one CTest test
# per suite. A process of its own per test spent a second starting and
# leak-checking under the sanitizers; a process per suite keeps that cost to
# one start per suite while a failure still names its suite and its tests.
# Each carries the label "suite": tools/test runs the test programs whole
# instead, and CTest only for what lies outside them (ctest -LE suite).
#
# Run after each link with EXE (the test executable) and OUT (the file CTest
# includes) set.
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${rc}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends in a dot, perhaps
  # followed by a comment naming its type parameter.
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([=[${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT 900 LABELS suite)\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")

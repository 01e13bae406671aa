cmake_minimum_required(VERSION 3.25)
# Fails when the test program PROGRAM holds a test suite that is not in
# SUITES (the suites registered with CTest from its sources), so that no case
# goes unrun.
#   cmake -DPROGRAM=<test program> -DSUITES="A;B" -P check_suites.cmake
execute_process(COMMAND ${PROGRAM} --gtest_list_tests RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(missing)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_]+)\\.")
    if(NOT CMAKE_MATCH_1 IN_LIST SUITES)
      list(APPEND missing ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "suites not registered with CTest: ${missing}")
endif()

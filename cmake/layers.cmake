# vesiq_layer(NAME DEPS ...): the library vesiq_NAME made of every src/NAME/*.cpp
# (an interface library while the layer holds headers only). Headers are
# included as "NAME/file.hpp" from src/.
function(vesiq_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(sources)
    add_library(vesiq_${name} STATIC ${sources})
    target_include_directories(vesiq_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vesiq_${name} PUBLIC ${L_DEPS})
  else()
    add_library(vesiq_${name} INTERFACE)
    target_include_directories(vesiq_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vesiq_${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# vesiq_test_layer(NAME DEPS ...): one GoogleTest program test_NAME of every
# tests/NAME/*.cpp. Each test suite is one CTest test "NAME:Suite" that runs
# the suite's cases in one process: a process of the sanitizer build, and a
# Tk interpreter, take longer to start than most cases take to run, and a
# suite may share its interpreter and windows across its cases.
function(vesiq_test_layer name)
  cmake_parse_arguments(T "" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # GCC 12 with optimisation warns of overlapping copies in `"x" + std::to_string(n)` and of
  # members "maybe uninitialized" that a designated initialiser leaves to their defaults; both
  # are known false positives of that compiler, frequent in the tests' fixtures and requests.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(test_${name} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
  endif()
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    VESIQ_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VESIQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VESIQ_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VESIQ_PYTHON="${VESIQ_PYTHON}")
  set(suites)
  foreach(source IN LISTS sources)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} lines REGEX "^[ \t]*TEST(_F)?\\([ \t]*[A-Za-z0-9_]+[ \t]*,")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*TEST(_F)?\\([ \t]*([A-Za-z0-9_]+).*" "\\2" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  foreach(suite IN LISTS suites)
    add_test(NAME ${name}:${suite} COMMAND test_${name} --gtest_filter=${suite}.* --gtest_brief=1)
    set_tests_properties(${name}:${suite} PROPERTIES ENVIRONMENT "${VESIQ_TEST_ENV};${T_ENV}")
  endforeach()
  add_test(NAME ${name}:every_suite_registered
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:test_${name}> "-DSUITES=${suites}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_suites.cmake)
  set_tests_properties(${name}:every_suite_registered PROPERTIES ENVIRONMENT "${VESIQ_TEST_ENV};${T_ENV}")
endfunction()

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
# tests/NAME/*.cpp, each test registered with CTest.
function(vesiq_test_layer name)
  cmake_parse_arguments(T "" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    VESIQ_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VESIQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VESIQ_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VESIQ_PYTHON="${VESIQ_PYTHON}")
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${VESIQ_TEST_ENV};${T_ENV}")
endfunction()

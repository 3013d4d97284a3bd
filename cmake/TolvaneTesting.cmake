include(GoogleTest)

# Public test data (charset tables, JSON test suite) kept in the repository.
set(TOLVANE_TEST_DATA "${CMAKE_SOURCE_DIR}/tests/data")

# tolvane_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest executable; every test case is registered with CTest, with the CTest labels
# given (ctest -L <label> runs them alone). A source that defines main() replaces gtest's.
function(tolvane_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TOLVANE_TEST_DATA="${TOLVANE_TEST_DATA}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  set(labels)
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 ${labels})
endfunction()

# tolvane_add_qtest(<name> SOURCES ... LIBS ...)
# A Qt Test executable (widget tests), run offscreen.
function(tolvane_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE TOLVANE_TEST_DATA="${TOLVANE_TEST_DATA}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

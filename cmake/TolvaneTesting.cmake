include(GoogleTest)

# Public test data (charset tables, JSON test suite) kept in the repository.
set(TOLVANE_TEST_DATA "${CMAKE_SOURCE_DIR}/tests/data")

# The environment of every test: widgets offscreen, and a home folder of the test's own in the
# build tree, so that nothing a test writes (Qt's settings file of the file dialog, font caches,
# the browser engine's data) lands in the home folder of the machine that runs the tests.
function(tolvane_test_environment name out)
  set(home "${CMAKE_CURRENT_BINARY_DIR}/home/${name}")
  file(MAKE_DIRECTORY "${home}")
  set(${out} "QT_QPA_PLATFORM=offscreen" "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config"
      "XDG_CACHE_HOME=${home}/.cache" "XDG_DATA_HOME=${home}/.local/share"
      "XDG_STATE_HOME=${home}/.local/state" PARENT_SCOPE)
endfunction()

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
    PROPERTIES TIMEOUT 120 ${labels})
  # The discovered tests take the properties above through a generated script that splits
  # every list apart, so a list-valued environment there would break the properties after it
  # (the labels among them). A script of our own, which CTest reads after the discovery's, gives
  # them the environment by the list of names the discovery leaves behind.
  tolvane_test_environment(${name} environment)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${script}"
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${environment}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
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
  tolvane_test_environment(${name} environment)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

# libFuzzer harnesses (tests/fuzz): configure with -DTOLVANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++.
# Every library is then built with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage instrumentation, and the harnesses link libFuzzer itself. Off by default, so the normal
# build needs no clang.
option(TOLVANE_FUZZ "Build the libFuzzer harnesses under tests/fuzz (needs clang)" OFF)

if(TOLVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOLVANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tolvane_add_fuzzer(<name> SOURCES ... LIBS ...)
# One libFuzzer harness; target "fuzzers" builds them all (and only the libraries they need).
function(tolvane_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
endfunction()

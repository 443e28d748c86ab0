# Helpers every folder uses to add its tests, fuzz targets and benchmarks.

# qb_test(name source... LIBS lib...): a GoogleTest executable run by ctest.
function(qb_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QB_SOURCE_DIR=${CMAKE_SOURCE_DIR};QB_PROGRAM_DIR=${QB_PROGRAM_DIR}")
endfunction()

# qb_fuzz_target(name source... LIBS lib...): a libFuzzer target, built only with QB_FUZZ.
# Seeds, when any, live in fuzz/seeds/<name>/.
if(NOT TARGET fuzz_all)
  add_custom_target(fuzz_all)
endif()
function(qb_fuzz_target name)
  if(NOT QB_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_UNPARSED_ARGUMENTS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz_all fuzz_${name})
endfunction()

# qb_bench(name source... LIBS lib...): a benchmark program, never run by ctest.
function(qb_bench name)
  if(NOT QB_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# qb_program(NAME source... LIBS lib...): one of the chained programs, placed in the program
# directory where the launcher and start_module find it.
function(qb_program name)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  add_executable(${name} ${P_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QB_PROGRAM_DIR})
endfunction()

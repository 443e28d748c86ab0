# How every folder declares its libraries, programs, tests, fuzz targets and benchmarks.
#
# Includes name a header by its folder: "ui/menu.h", "platform/console/keyboard.h".  Each library
# has its own include root, build/include/<library>/, holding only a link to its folder, so a
# header is found only by the library itself and by what links it.  tools/check-layers says the
# same from the sources alone (which layer may include which), with a clearer message.

# The include root of `folder` (relative to the source root) for `owner`: a directory with one
# symbolic link, <root>/<folder> -> the source folder.
function(qb_include_root owner folder out)
  set(root ${CMAKE_BINARY_DIR}/include/${owner})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# qb_library(name FOLDER folder [SOURCES source...] [LINKS library...]): a static library of the
# folder's sources, or a header-only one when there are no sources.  LINKS are the libraries of
# lower layers it uses; they pass on to whatever links this one.
function(qb_library name)
  cmake_parse_arguments(L "" "FOLDER" "SOURCES;LINKS" ${ARGN})
  qb_include_root(${name} ${L_FOLDER} root)
  if(L_SOURCES)
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${L_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${L_LINKS})
  endif()
endfunction()

# Executables (programs, tests, fuzz targets, benchmarks) also reach the headers of the top folder
# they are declared in ("main/tests/database_files.h" from main/tests/).
function(qb_own_headers target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top ${folder})
  qb_include_root(${target} ${top} root)
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# qb_test(name source... LIBS lib...): a GoogleTest executable run by ctest.  Name it after the
# library it tests: <library>_tests.
function(qb_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  qb_own_headers(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QB_SOURCE_DIR=${CMAKE_SOURCE_DIR};QB_PROGRAM_DIR=${QB_PROGRAM_DIR}")
endfunction()

# qb_fuzz_target(name source... LIBS lib... [SEEDS folder...]): a libFuzzer target.  SEEDS are
# folders of the source tree whose files start the fuzzing (test fixtures, rather than copies of
# them); fuzz/seeds/<name>/ joins them when it exists.  With QB_FUZZ (clang) the target is built
# with libFuzzer and tools/run-fuzz runs it from those folders (build/fuzz/fuzz_<name>.seeds lists
# them).  In every other build the same source is linked with a replay driver and ctest feeds it
# each seed once (fuzz_seeds_<name>), so a seed that crashes fails the tests.
if(NOT TARGET fuzz_all)
  add_custom_target(fuzz_all)
endif()
function(qb_fuzz_target name)
  cmake_parse_arguments(F "" "" "LIBS;SEEDS" ${ARGN})
  set(seeds "")
  foreach(folder ${F_SEEDS})
    list(APPEND seeds ${CMAKE_SOURCE_DIR}/${folder})
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name})
    list(APPEND seeds ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name})
  endif()
  add_executable(fuzz_${name} ${F_UNPARSED_ARGUMENTS})
  qb_own_headers(fuzz_${name})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  list(JOIN seeds "\n" seed_lines)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/fuzz_${name}.seeds "${seed_lines}\n")
  if(QB_FUZZ)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_all fuzz_${name})
  else()
    target_link_libraries(fuzz_${name} PRIVATE qb_fuzz_replay)
    if(seeds)
      add_test(NAME fuzz_seeds_${name} COMMAND fuzz_${name} ${seeds})
    endif()
  endif()
endfunction()

# qb_bench(name source... LIBS lib...): a benchmark program, never run by ctest.
function(qb_bench name)
  if(NOT QB_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  qb_own_headers(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# qb_program(NAME source... LIBS lib...): one of the chained programs, placed in the program
# directory where the launcher and start_module find it.
function(qb_program name)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  add_executable(${name} ${P_UNPARSED_ARGUMENTS})
  qb_own_headers(${name})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QB_PROGRAM_DIR})
  qb_static_start(${name})
endfunction()

# qb_static_start(target): a program of the session, linked statically when QB_STATIC_PROGRAMS,
# unless it links (through any library) one marked by qb_shared_link.
# Sections nothing refers to are left out, and its relative relocations are packed (DT_RELR: a
# bitmap of the places instead of 24 bytes each), which every start reads and applies before main.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" QB_HAVE_PACKED_RELOCATIONS)
function(qb_static_start name)
  if(QB_STATIC_PROGRAMS)
    set(static $<NOT:$<BOOL:$<TARGET_PROPERTY:QB_SHARED_LINK>>>)
    target_link_options(${name} PRIVATE $<${static}:-static-pie> $<${static}:-Wl,--gc-sections>)
    if(QB_HAVE_PACKED_RELOCATIONS)
      target_link_options(${name} PRIVATE $<${static}:-Wl,-z,pack-relative-relocs>)
    endif()
  endif()
endfunction()

# qb_shared_link(library): the library needs a shared library of the system, so every program
# that links it is linked dynamically.
function(qb_shared_link name)
  set_property(TARGET ${name} PROPERTY INTERFACE_QB_SHARED_LINK ON)
  set_property(TARGET ${name} APPEND PROPERTY COMPATIBLE_INTERFACE_BOOL QB_SHARED_LINK)
endfunction()

# qb_tool(name source... LIBS lib...): a command-line tool or helper executable, not run by ctest.
function(qb_tool name)
  cmake_parse_arguments(X "" "" "LIBS" ${ARGN})
  add_executable(${name} ${X_UNPARSED_ARGUMENTS})
  qb_own_headers(${name})
  target_link_libraries(${name} PRIVATE ${X_LIBS})
endfunction()

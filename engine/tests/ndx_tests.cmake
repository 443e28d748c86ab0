# Index tests (B+tree, fixtures, interop with Perl's XBase::Index) and the index checker's tests.
file(GLOB QB_NDX_TESTS CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/ndx_*_test.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/index_checker_*_test.cpp)
if(QB_NDX_TESTS)
  qb_test(ndx_tests ${QB_NDX_TESTS} LIBS qb_engine)
  target_compile_definitions(ndx_tests PRIVATE QB_FIXTURE_DIR="${QB_DBASE_FIXTURES}"
                             QB_NDX_INTEROP_DIR="${CMAKE_CURRENT_SOURCE_DIR}/interop")
endif()

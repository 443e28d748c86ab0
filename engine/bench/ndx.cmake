# Index micro-benchmark.
qb_bench(ndx_bench ${CMAKE_CURRENT_LIST_DIR}/ndx_bench.cpp LIBS qb_engine)

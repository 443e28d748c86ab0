# Fuzz target for the .NDX reader (seeds in fuzz/seeds/ndx/).
qb_fuzz_target(ndx ${CMAKE_CURRENT_LIST_DIR}/ndx_fuzz.cpp LIBS qb_engine)

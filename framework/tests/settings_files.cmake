# Tests and fuzz target of the settings files (QX.CFG, .DRF) and the colour rules.
qb_test(settings_files_test ${CMAKE_CURRENT_LIST_DIR}/settings_files_test.cpp LIBS qb_framework)
qb_fuzz_target(settings_files ${CMAKE_CURRENT_LIST_DIR}/settings_fuzz.cpp LIBS qb_framework)

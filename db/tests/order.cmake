# Record order and range selection, in-process over a database written into a temporary drive.
add_library(qb_order_fixture STATIC ${CMAKE_CURRENT_SOURCE_DIR}/order_fixture.cpp)
target_link_libraries(qb_order_fixture PUBLIC qb_db qb_framework_fixture qb_console qb_engine qb_expr)
qb_test(record_order_test ${CMAKE_CURRENT_SOURCE_DIR}/record_order_test.cpp LIBS qb_order_fixture)
qb_test(range_selection_test ${CMAKE_CURRENT_SOURCE_DIR}/range_selection_test.cpp LIBS qb_order_fixture)

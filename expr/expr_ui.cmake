# qb_expr_ui: formula error messages on the screen.  Included by the top directory once every
# folder is configured, since the screen toolkit's targets are made after expr/.
add_library(qb_expr_ui STATIC ${CMAKE_SOURCE_DIR}/expr/show_formula_error.cpp)
target_link_libraries(qb_expr_ui PUBLIC qb_expr qb_ui)
if(TARGET qb_toolkit_fixture)
  qb_test(expr_ui_test ${CMAKE_SOURCE_DIR}/expr/tests/show_formula_error_test.cpp
          LIBS qb_expr_ui qb_toolkit_fixture)
endif()

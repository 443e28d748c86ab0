# The open-database code draws its messages with the screen toolkit, reads the settings files and
# compiles index key expressions.
if(TARGET qb_db)
  get_target_property(qb_db_type qb_db TYPE)
  if(NOT qb_db_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(qb_db PUBLIC qb_framework qb_ui qb_expr)
  endif()
endif()

# Opening a database in a whole headless session: the messages of a failed open and the settings
# file on a read-only drive.
if(TARGET qb_session_helper OR EXISTS ${CMAKE_SOURCE_DIR}/tests/session_helper.cpp)
  qb_test(open_session_test open_session_test.cpp LIBS qb_session_helper)
endif()

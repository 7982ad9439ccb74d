# Processes and pipes for the module manager's tool runner, and the run
# time's multibyte string functions in the ANSI code page.
add_library(platform_process
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mbstring.cpp
)
target_link_libraries(platform_process PUBLIC platform_core)
target_link_libraries(platform INTERFACE platform_process)

add_project_test(NAME platform_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/process_test.cpp
  LIBS platform_process
  LABELS threads)

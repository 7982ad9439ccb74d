# Core services: code pages, locale, debug output, threads and events, the
# program's folder and the device folder, the string class.
add_library(platform_core
  ${CMAKE_CURRENT_LIST_DIR}/code_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cstring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debug_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_locale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_info.cpp
)
target_include_directories(platform_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_core PUBLIC Threads::Threads)
target_link_libraries(platform INTERFACE platform_core)

add_project_test(NAME platform_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/code_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/locale_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cstring_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/debug_output_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/system_info_test.cpp
  LIBS platform_core)

add_project_test(NAME platform_thread_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_object_test.cpp
  LIBS platform_core
  LABELS threads)

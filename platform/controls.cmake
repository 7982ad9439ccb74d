# Controls of the window system (push and owner-drawn buttons, labels, edit
# fields, combo boxes) and message boxes.
add_library(platform_controls
  ${CMAKE_CURRENT_LIST_DIR}/edit_text.cpp
)
target_include_directories(platform_controls PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_controls PUBLIC platform_core)
target_link_libraries(platform INTERFACE platform_controls)

add_project_test(NAME platform_control_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/control_edit_text_test.cpp
  LIBS platform_controls)

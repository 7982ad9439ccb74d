# Controls of the window system (push and owner-drawn buttons, labels, edit
# fields, combo boxes), message boxes and bitmaps loaded from the program's
# resources.
add_library(platform_controls
  ${CMAKE_CURRENT_LIST_DIR}/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combo_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/static_ctrl.cpp
)
target_include_directories(platform_controls PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_controls PUBLIC platform_window platform_resources)

# The standard window classes register themselves while the program starts;
# nothing refers to that source, so it is linked whole wherever the
# controls are.
add_library(platform_control_classes STATIC ${CMAKE_CURRENT_LIST_DIR}/control_classes.cpp)
target_link_libraries(platform_control_classes PRIVATE platform_controls)
target_link_libraries(platform_controls INTERFACE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,platform_control_classes>")
target_link_libraries(platform INTERFACE platform_controls)

add_project_test(NAME platform_edit_text_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/control_edit_text_test.cpp
  LIBS platform_controls)

add_project_test(NAME platform_control_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/control_button_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/control_combo_box_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/control_dialog_template_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/control_message_box_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/control_static_edit_test.cpp
  LIBS platform_controls)
include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake)
add_bitmap_resources(TARGET platform_control_tests
  BITMAPS 9001 ${CMAKE_CURRENT_LIST_DIR}/tests/resources/quadrants.svg 40x30)

# Controls on a real display through the SDL presenter, under a private
# Xvfb: a combo box picked by clicks, text typed into an edit field.
# (The SDL presenter's component comes later in the platform's list, so its
# file tells whether there is one.)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/sdl.cmake)
  add_executable(control_xvfb_probe ${CMAKE_CURRENT_LIST_DIR}/tests/control_xvfb_probe.cpp)
  target_link_libraries(control_xvfb_probe PRIVATE platform_controls)
  add_test(NAME platform_control_xvfb
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/with_xvfb.sh
            ${CMAKE_CURRENT_LIST_DIR}/tests/control_xvfb_test.sh $<TARGET_FILE:control_xvfb_probe>)
  set_tests_properties(platform_control_xvfb PROPERTIES TIMEOUT 120)
endif()

# The window system: windows, messages and message maps, timers, the
# application object and dialogs, drawing over the 5-6-5 screen, the
# handheld's shell, the headless presenter and the test interface.
set(PLATFORM_WINDOW_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(platform_window
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless_presenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presenter_factory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_interface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wnd.cpp
)
target_include_directories(platform_window PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_window PUBLIC platform_core platform_text platform_resources)
if(TARGET platform_sdl)
  target_link_libraries(platform_window PRIVATE platform_sdl)
  target_compile_definitions(platform_window PRIVATE PLAT_HAVE_SDL)
endif()
target_link_libraries(platform INTERFACE platform_window)

# main() of the programs; linked only by the programs themselves.
add_library(platform_main STATIC ${CMAKE_CURRENT_LIST_DIR}/platform_main.cpp)
target_link_libraries(platform_main PUBLIC platform_window)

add_project_test(NAME platform_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/window_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/window_message_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/window_drawing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/window_dialog_test.cpp
  LIBS platform_window
  LABELS threads)

# The window system on a real display through the SDL presenter, under a
# private Xvfb.
if(TARGET platform_sdl)
  add_executable(window_xvfb_probe ${CMAKE_CURRENT_LIST_DIR}/tests/window_xvfb_probe.cpp)
  target_link_libraries(window_xvfb_probe PRIVATE platform_window)
  add_test(NAME platform_window_xvfb
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/with_xvfb.sh
            ${CMAKE_CURRENT_LIST_DIR}/tests/window_xvfb_test.sh $<TARGET_FILE:window_xvfb_probe>)
  set_tests_properties(platform_window_xvfb PROPERTIES TIMEOUT 120)
endif()

# Which thread becomes the user-interface thread: one test in a process of
# its own, which starts the window system itself.
add_project_test(NAME platform_window_thread_rule_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/window_thread_rule_test.cpp
  LIBS platform_window
  LABELS threads)

# The desktop program's side, built with 8-bit texts like that program.
add_project_test(NAME platform_window_desktop_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/window_desktop_test.cpp
  LIBS platform_window)
target_compile_definitions(platform_window_desktop_tests PRIVATE _MBCS)

# The same layer on the small portrait screen of the older devices.
add_project_test(NAME platform_window_small_screen_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/window_small_screen_test.cpp
  LIBS platform_window)

# The one-instance rule between two processes of one program.
add_executable(window_instance_probe ${CMAKE_CURRENT_LIST_DIR}/tests/window_instance_probe.cpp)
target_link_libraries(window_instance_probe PRIVATE platform_main platform_window)
add_test(NAME platform_window_one_instance
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/window_instance_test.sh
          $<TARGET_FILE:window_instance_probe>)
set_tests_properties(platform_window_one_instance PROPERTIES TIMEOUT 120)

# Drawing through memory contexts and leaving: the process ends cleanly
# (also under valgrind, where the build has no sanitizer of its own).
add_executable(memory_dc_exit_probe ${CMAKE_CURRENT_LIST_DIR}/tests/memory_dc_exit_probe.cpp)
target_link_libraries(memory_dc_exit_probe PRIVATE platform_window)
add_test(NAME platform_memory_dc_exit COMMAND memory_dc_exit_probe)
find_program(VALGRIND_EXECUTABLE valgrind)
if(VALGRIND_EXECUTABLE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_test(NAME platform_memory_dc_exit_valgrind
    COMMAND ${VALGRIND_EXECUTABLE} --error-exitcode=1 --leak-check=no --quiet
            $<TARGET_FILE:memory_dc_exit_probe>)
  set_tests_properties(platform_memory_dc_exit_valgrind PROPERTIES TIMEOUT 120)
endif()

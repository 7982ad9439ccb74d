# The desktop presenter: the device's screen in an SDL2 window.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

add_library(platform_sdl ${CMAKE_CURRENT_LIST_DIR}/sdl_presenter.cpp)
target_link_libraries(platform_sdl PUBLIC platform_core PRIVATE PkgConfig::SDL2)
target_link_libraries(platform INTERFACE platform_sdl)

add_project_test(NAME platform_sdl_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/sdl_presenter_test.cpp
  LIBS platform_sdl PkgConfig::SDL2
  LABELS threads)

# The display test: a probe program on the presenter, driven under a
# private Xvfb with xdotool and compared with a screenshot.
add_executable(sdl_presenter_test_probe ${CMAKE_CURRENT_LIST_DIR}/tests/sdl_presenter_test_probe.cpp)
target_link_libraries(sdl_presenter_test_probe PRIVATE platform_sdl platform_text)
add_test(NAME sdl_presenter_xvfb
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/with_xvfb.sh
          ${CMAKE_CURRENT_LIST_DIR}/tests/sdl_presenter_test_xvfb.sh
          $<TARGET_FILE:sdl_presenter_test_probe>)
set_tests_properties(sdl_presenter_xvfb PROPERTIES TIMEOUT 120)

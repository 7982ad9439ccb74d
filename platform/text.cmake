# Fonts and text drawing into 5-6-5 pixels: faces resolved by fontconfig,
# glyphs rendered by FreeType.
pkg_check_modules(FREETYPE2 REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

add_library(platform_text
  ${CMAKE_CURRENT_LIST_DIR}/freetype_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_render.cpp
)
target_link_libraries(platform_text
  PUBLIC platform_core
  PRIVATE PkgConfig::FREETYPE2 PkgConfig::FONTCONFIG)
target_link_libraries(platform INTERFACE platform_text)

add_project_test(NAME platform_text_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/text_render_test.cpp
  LIBS platform_text
  LABELS threads)

# The build step that compiles SVG sources into a program's bitmaps and
# icons (the run-time side is platform/resources).
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(PLATFORM_RESOURCE_COMPILER ${PROJECT_SOURCE_DIR}/platform/resources/resource_compiler.py)
include(${CMAKE_CURRENT_LIST_DIR}/read_resource_list.cmake)

# add_resource_list(TARGET <target> LIST <file.def>)
#
# A program's bitmaps and icons from its resource list (the form is in
# read_resource_list.cmake), compiled into <target> as add_bitmap_resources
# does. The program's code reads the same list for the names:
#
#   #define RESOURCE_LIST "viewer/resources.def"
#   #include "platform/resources/resource_names.h"
#
# A change of the list configures the build again.
function(add_resource_list)
  cmake_parse_arguments(R "" "TARGET;LIST" "" ${ARGN})
  if(NOT R_TARGET OR NOT R_LIST)
    message(FATAL_ERROR "add_resource_list: TARGET and LIST are required")
  endif()
  get_filename_component(list ${R_LIST} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  platform_read_resource_list(LIST ${list} BITMAPS bitmaps ICONS icons)
  add_bitmap_resources(TARGET ${R_TARGET} BITMAPS ${bitmaps} ICONS ${icons})
endfunction()

# add_bitmap_resources(TARGET <target>
#                      [BITMAPS <id> <file.svg> <W>x<H> ...]
#                      [ICONS <id> <file.svg> ...])
#
# Rasterises each SVG at build time, a bitmap to a 24-bit bitmap of exactly
# W x H pixels, an icon to a 32 x 32 and a 16 x 16 image, and links them into
# <target>, where they are registered by number before main runs. Relative
# paths are taken from the calling folder. A target that is a static library
# hands the resources on to every program that links it.
function(add_bitmap_resources)
  cmake_parse_arguments(R "" "TARGET" "BITMAPS;ICONS" ${ARGN})
  if(NOT R_TARGET)
    message(FATAL_ERROR "add_bitmap_resources: TARGET is required")
  endif()
  list(LENGTH R_BITMAPS bitmap_words)
  math(EXPR bitmap_rest "${bitmap_words} % 3")
  if(NOT bitmap_rest EQUAL 0)
    message(FATAL_ERROR "add_bitmap_resources: BITMAPS takes triples <id> <file.svg> <W>x<H>")
  endif()
  list(LENGTH R_ICONS icon_words)
  math(EXPR icon_rest "${icon_words} % 2")
  if(NOT icon_rest EQUAL 0)
    message(FATAL_ERROR "add_bitmap_resources: ICONS takes pairs <id> <file.svg>")
  endif()

  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/resources/${R_TARGET})
  set(generated ${out_dir}/${R_TARGET}_resources.cpp)
  set(source_args)
  set(source_deps)

  while(R_BITMAPS)
    list(POP_FRONT R_BITMAPS id svg size)
    if(NOT size MATCHES "^([0-9]+)x([0-9]+)$")
      message(FATAL_ERROR "add_bitmap_resources: bitmap ${id}: size '${size}' is not WxH")
    endif()
    set(w ${CMAKE_MATCH_1})
    set(h ${CMAKE_MATCH_2})
    get_filename_component(svg ${svg} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(png ${out_dir}/bitmap_${id}.png)
    set(bmp ${out_dir}/bitmap_${id}.bmp)
    add_custom_command(OUTPUT ${bmp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${RSVG_CONVERT_EXECUTABLE} -w ${w} -h ${h} -o ${png} ${svg}
      COMMAND ${Python3_EXECUTABLE} ${PLATFORM_RESOURCE_COMPILER} bitmap ${png} ${w} ${h} ${bmp}
      DEPENDS ${svg} ${PLATFORM_RESOURCE_COMPILER}
      COMMENT "Rasterising bitmap ${id} (${w}x${h})"
      VERBATIM)
    list(APPEND source_args --bitmap ${id} ${bmp} ${w} ${h})
    list(APPEND source_deps ${bmp})
  endwhile()

  while(R_ICONS)
    list(POP_FRONT R_ICONS id svg)
    get_filename_component(svg ${svg} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(side 32 16)
      set(png ${out_dir}/icon_${id}_${side}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${RSVG_CONVERT_EXECUTABLE} -w ${side} -h ${side} -o ${png} ${svg}
        DEPENDS ${svg}
        COMMENT "Rasterising icon ${id} (${side}x${side})"
        VERBATIM)
      list(APPEND source_args --icon ${id} ${png} ${side} ${side})
      list(APPEND source_deps ${png})
    endforeach()
  endwhile()

  add_custom_command(OUTPUT ${generated}
    COMMAND ${Python3_EXECUTABLE} ${PLATFORM_RESOURCE_COMPILER} source ${generated} ${R_TARGET}
            ${source_args}
    DEPENDS ${source_deps} ${PLATFORM_RESOURCE_COMPILER}
    COMMENT "Compiling the resources of ${R_TARGET}"
    VERBATIM)

  # The generated source only registers at static initialisation; nothing
  # refers to it, so it is linked whole or a linker would leave it out.
  set(lib ${R_TARGET}_resources)
  if(TARGET ${lib})
    message(FATAL_ERROR "add_bitmap_resources: give all resources of ${R_TARGET} in one call")
  endif()
  add_library(${lib} STATIC ${generated})
  target_link_libraries(${lib} PRIVATE platform_resources)
  get_target_property(kind ${R_TARGET} TYPE)
  if(kind STREQUAL "STATIC_LIBRARY" OR kind STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PRIVATE)
  endif()
  target_link_libraries(${R_TARGET} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>"
    platform_resources)
endfunction()

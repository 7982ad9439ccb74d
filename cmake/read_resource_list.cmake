# platform_read_resource_list(LIST <file> BITMAPS <var> ICONS <var>)
#
# Reads a program's resource list, the one file where each bitmap and icon
# is given its name, number, SVG source and size. Its lines, besides blank
# ones and `//` comment lines:
#
#   BITMAP_RESOURCE(IDB_TITLE, 129, "skin/title.svg", 33, 20)
#   ICON_RESOURCE(IDI_KALVON, 128, "skin/kalvon.svg")
#
# (name, number, SVG path from the list's folder, width and height in
# pixels). The program's code reads the same file for its named constants
# (platform/resources/resource_names.h). A number given twice for one kind,
# a name given twice or a line of any other form stops the configuration,
# and so the build, naming the line.
#
# Sets <var> of BITMAPS to "<number> <absolute svg> <W>x<H> ..." and of
# ICONS to "<number> <absolute svg> ...", as add_bitmap_resources takes
# them. Also runs as a script (cmake -DLIST=<file> -P read_resource_list.cmake),
# which prints what it read or fails as the build would.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(platform_read_resource_list)
  cmake_parse_arguments(R "" "LIST;BITMAPS;ICONS" "" ${ARGN})
  get_filename_component(list ${R_LIST} ABSOLUTE)
  get_filename_component(base ${list} DIRECTORY)
  file(READ ${list} content)
  # Semicolons only stand in comments; they would split CMake's lists.
  string(REPLACE ";" "," content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")

  set(id_name "[A-Za-z_][A-Za-z0-9_]*")
  set(sep "[ \t]*,[ \t]*")
  set(bitmap_re "^BITMAP_RESOURCE\\([ \t]*(${id_name})${sep}([0-9]+)${sep}\"([^\"]+)\"${sep}([0-9]+)${sep}([0-9]+)[ \t]*\\)$")
  set(icon_re "^ICON_RESOURCE\\([ \t]*(${id_name})${sep}([0-9]+)${sep}\"([^\"]+)\"[ \t]*\\)$")

  set(bitmaps)
  set(icons)
  set(names)
  set(bitmap_numbers)
  set(icon_numbers)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^//")
      continue()
    endif()
    set(where "${list}:${n}")
    if(line MATCHES "${bitmap_re}")
      set(kind bitmap)
      set(size "${CMAKE_MATCH_4}x${CMAKE_MATCH_5}")
      if(CMAKE_MATCH_4 EQUAL 0 OR CMAKE_MATCH_5 EQUAL 0)
        message(FATAL_ERROR "${where}: ${CMAKE_MATCH_1} has no size")
      endif()
    elseif(line MATCHES "${icon_re}")
      set(kind icon)
    else()
      message(FATAL_ERROR "${where}: not a resource line: ${line}")
    endif()
    set(name ${CMAKE_MATCH_1})
    # Numbers are compared as numbers: 0129 is 129.
    math(EXPR number "${CMAKE_MATCH_2}")
    set(svg ${CMAKE_MATCH_3})
    if(number LESS 1 OR number GREATER 65535)
      message(FATAL_ERROR "${where}: ${name}: the number ${number} is not from 1 to 65535")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "${where}: the name ${name} is given twice")
    endif()
    list(APPEND names ${name})
    if(number IN_LIST ${kind}_numbers)
      message(FATAL_ERROR "${where}: ${name}: the ${kind} number ${number} is given twice")
    endif()
    list(APPEND ${kind}_numbers ${number})
    get_filename_component(svg ${svg} ABSOLUTE BASE_DIR ${base})
    if(kind STREQUAL "bitmap")
      list(APPEND bitmaps ${number} ${svg} ${size})
    else()
      list(APPEND icons ${number} ${svg})
    endif()
  endforeach()
  set(${R_BITMAPS} ${bitmaps} PARENT_SCOPE)
  set(${R_ICONS} ${icons} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  platform_read_resource_list(LIST ${LIST} BITMAPS bitmaps ICONS icons)
  message("bitmaps: ${bitmaps}")
  message("icons: ${icons}")
endif()

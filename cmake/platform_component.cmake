# platform_component(<name> SOURCES <file>... [DEPENDS <target>...]
#                    [PRIVATE_DEPENDS <target>...] [TESTS_ONLY])
#
# The library platform_<name> of one component of the platform layer, built
# from sources named relative to the calling folder and included as
# "platform/<name>/<file>.h". DEPENDS are the components and libraries its
# headers stand on (linked publicly), PRIVATE_DEPENDS those only its sources
# use. The layer's target `platform`, which the programs link, takes every
# component but those marked TESTS_ONLY.
function(platform_component name)
  cmake_parse_arguments(C "TESTS_ONLY" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(target platform_${name})
  add_library(${target} STATIC ${C_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${C_DEPENDS} PRIVATE ${C_PRIVATE_DEPENDS})
  if(NOT C_TESTS_ONLY)
    target_link_libraries(platform INTERFACE ${target})
  endif()
endfunction()

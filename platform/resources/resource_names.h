// The named constants of a program's resource list, the file that gives
// each bitmap and icon its name, number, SVG source and size (its form is
// described in cmake/read_resource_list.cmake). The build compiles the
// pictures from the same file, so a number is written once. A program's
// header names its list and includes this one:
//
//   #define RESOURCE_LIST "viewer/resources.def"
//   #include "platform/resources/resource_names.h"
//
// which makes, of each line, a constant such as
// `inline constexpr UINT IDB_TITLE = 129;`. No include guard: each
// inclusion reads the list it is given and forgets its macros again.
#include "platform/base/win_types.h"

#ifndef RESOURCE_LIST
#error "name the resource list in RESOURCE_LIST before including resource_names.h"
#endif

#define BITMAP_RESOURCE(name, number, file, width, height) inline constexpr UINT name = number;
#define ICON_RESOURCE(name, number, file) inline constexpr UINT name = number;
#include RESOURCE_LIST
#undef BITMAP_RESOURCE
#undef ICON_RESOURCE
#undef RESOURCE_LIST

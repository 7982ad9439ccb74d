# Runs the resource list reader over lists that must be refused, each with
# the message it must give, and over one that must pass. Run by ctest:
#   cmake -DREADER=<read_resource_list.cmake> -DWORK=<folder> -P this file
cmake_minimum_required(VERSION 3.25)

set(good "BITMAP_RESOURCE(IDB_A, 1, \"a.svg\", 2, 3)")
# Each case: a name for the case, the list's lines (joined by |) and what
# the refusal must say.
set(cases
  "bitmap number twice|${good}|BITMAP_RESOURCE(IDB_B, 1, \"b.svg\", 2, 3)|IDB_B: the bitmap number 1 is given twice"
  "bitmap number twice, written otherwise|${good}|BITMAP_RESOURCE(IDB_B, 001, \"b.svg\", 2, 3)|the bitmap number 1 is given twice"
  "icon number twice|ICON_RESOURCE(IDI_A, 7, \"a.svg\")|// between|ICON_RESOURCE(IDI_B, 7, \"b.svg\")|:3: IDI_B: the icon number 7 is given twice"
  "name twice|${good}|ICON_RESOURCE(IDB_A, 2, \"a.svg\")|the name IDB_A is given twice"
  "name twice in one kind|${good}|BITMAP_RESOURCE(IDB_A, 2, \"a.svg\", 2, 3)|the name IDB_A is given twice"
  "size missing|BITMAP_RESOURCE(IDB_A, 1, \"a.svg\", 2)|not a resource line"
  "zero size|BITMAP_RESOURCE(IDB_A, 1, \"a.svg\", 0, 3)|IDB_A has no size"
  "unquoted file|BITMAP_RESOURCE(IDB_A, 1, a.svg, 2, 3)|not a resource line"
  "number zero|ICON_RESOURCE(IDI_A, 0, \"a.svg\")|the number 0 is not from 1 to 65535"
  "other line|${good}|#define IDB_C 5|:2: not a resource line"
  "comment after a line|${good} // the title|not a resource line"
)

file(MAKE_DIRECTORY ${WORK})
set(failures 0)
set(i 0)
foreach(c IN LISTS cases)
  math(EXPR i "${i} + 1")
  string(REPLACE "|" ";" parts "${c}")
  list(POP_FRONT parts what)
  list(POP_BACK parts expected)
  string(REPLACE ";" "\n" text "${parts}")
  set(list ${WORK}/case_${i}.def)
  file(WRITE ${list} "${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIST=${list} -P ${READER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  string(FIND "${err}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "${what}: expected a refusal saying '${expected}', got ${rc}: ${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# Blank lines, comments, and an icon sharing a bitmap's number pass.
file(WRITE ${WORK}/good.def "// the list\n\n  ${good}\r\nICON_RESOURCE(IDI_A, 1, \"sub/i.svg\")\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DLIST=${WORK}/good.def -P ${READER}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err MATCHES "bitmaps: 1;${WORK}/a.svg;2x3" OR
   NOT err MATCHES "icons: 1;${WORK}/sub/i.svg")
  message(SEND_ERROR "a good list was not read as it stands: ${rc}: ${err}")
endif()

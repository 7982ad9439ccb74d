# add_fuzz_target(NAME name SOURCES ... LIBS ...)
#
# A fuzz target is a source that defines LLVMFuzzerTestOneInput, kept in the
# fuzz/ folder beside the code it feeds, with its corpus in
# fuzz/corpus/<name> and the inputs of past findings in fuzz/findings/<name>
# (both committed, both small).
#
# With FUZZING on (the fuzz preset: clang, libFuzzer, address and undefined
# sanitizers) the target is a libFuzzer executable that scripts/fuzz runs.
# In every other build it gets a main of its own that feeds it each file of
# both folders once, and that replay is a test (label "fuzz"), so a mended
# finding stays mended and the corpus keeps passing the target's checks.
option(FUZZING "Build the fuzz targets as libFuzzer executables (clang only)" OFF)

function(add_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} fuzz_support)
  if(FUZZING)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  target_link_libraries(${F_NAME} PRIVATE fuzz_replay_main)
  add_test(NAME fuzz_replay.${F_NAME}
    COMMAND ${F_NAME} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${F_NAME}
            ${CMAKE_CURRENT_SOURCE_DIR}/findings/${F_NAME})
  set_tests_properties(fuzz_replay.${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

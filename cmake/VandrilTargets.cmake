# vandril_library(NAME SOURCES... [LIBS ...]): one static library per subsystem folder.
function(vandril_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# vandril_test(NAME LABEL label [RUN_SERIAL] SOURCES ... LIBS ...): one GoogleTest
# program per library. Tests are listed when ctest runs, so building never needs
# a display. RUN_SERIAL keeps a program's tests apart from every other test
# (for tests that move the one X pointer of the shared display).
function(vandril_test name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} VandrilTestSupport)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${ARG_RUN_SERIAL})
endfunction()

# Benchmarks are listed for tools/bench in bench/benchmarks.txt of the build
# folder, one a line: program, kind, whether it needs a display, and the
# program whose figures are its references (or "-").
#   google   a Google Benchmark program; a benchmark whose label is
#            "vs <benchmark>" is measured against that benchmark of the run
#   figures  prints "figure<TAB>name<TAB>value<TAB>unit<TAB>reference" lines
function(vandril_register_benchmark name kind display reference)
  set_property(GLOBAL APPEND PROPERTY VANDRIL_BENCHMARKS
    "$<TARGET_FILE:${name}>\t${kind}\t${display}\t${reference}")
  set_property(GLOBAL APPEND PROPERTY VANDRIL_BENCHMARK_TARGETS ${name})
endfunction()

# vandril_benchmark(NAME SOURCES ... LIBS ... [DISPLAY]): a Google Benchmark
# program; DISPLAY when it opens a window.
function(vandril_benchmark name)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  if(ARG_DISPLAY)
    vandril_register_benchmark(${name} google yes -)
  else()
    vandril_register_benchmark(${name} google no -)
  endif()
endfunction()

# vandril_frame_benchmark(NAME SOURCES ... LIBS ... [REFERENCE program]): a
# program that draws frames in a window and prints figure lines; REFERENCE
# names the program that prints its yardsticks.
function(vandril_frame_benchmark name)
  cmake_parse_arguments(ARG "" "REFERENCE" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_REFERENCE)
    set(ARG_REFERENCE -)
  endif()
  vandril_register_benchmark(${name} figures yes ${ARG_REFERENCE})
endfunction()

# vandril_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target in VANDRIL_FUZZ
# builds. In test builds, when tests/fuzz/seeds/NAME/ holds the target's kept
# inputs, the program NAMEReplay instead, which runs each of them once through
# the same entry point, and the test FuzzReplay.NAME that calls it.
function(vandril_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(VANDRIL_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name})
  if(NOT IS_DIRECTORY ${seeds})
    return()
  endif()
  add_executable(${name}Replay ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/Support/ReplayMain.cpp)
  target_link_libraries(${name}Replay PRIVATE ${ARG_LIBS})
  add_test(NAME FuzzReplay.${name} COMMAND ${name}Replay ${seeds})
  set_tests_properties(FuzzReplay.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

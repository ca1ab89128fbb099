# Helpers shared by every folder: host libraries and programs, tests,
# benchmarks and fuzz targets. A normal build makes the release and the
# tests; the fuzz build (clang, RELEASE_FUZZ) makes only the fuzz targets and
# the libraries they need, with the address and undefined-behaviour checks.

set(RELEASE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
# The programs' own code is freestanding in spirit on both machines.
set(RELEASE_PROGRAM_FLAGS -fno-exceptions -fno-rtti)

if(RELEASE_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(GTest QUIET)
find_package(benchmark QUIET)

# release_library(name [PROGRAM] SOURCES ... [LIBS ...])
# PROGRAM marks code of the programs themselves (intro/, viewer/).
function(release_library name)
  cmake_parse_arguments(A "PROGRAM" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RELEASE_WARNINGS})
  if(A_PROGRAM)
    target_compile_options(${name} PRIVATE ${RELEASE_PROGRAM_FLAGS})
  endif()
  if(RELEASE_FUZZ)
    # Coverage of the library code, so the fuzzers can steer by it.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# release_program(name OUTPUT file SOURCES ... LIBS ...): a Linux program
# placed in the release folder.
function(release_program name)
  cmake_parse_arguments(A "" "OUTPUT" "SOURCES;LIBS" ${ARGN})
  if(RELEASE_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RELEASE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT}
                        RUNTIME_OUTPUT_DIRECTORY ${RELEASE_DIR})
endfunction()

# release_tool(name SOURCES ... [LIBS ...]): a build-time tool.
function(release_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RELEASE_WARNINGS})
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
endfunction()

# release_test(name SOURCES ... LIBS ... [ARGS ...] [TIMEOUT s]): a GoogleTest program.
# Without GoogleTest (a viewer-only set-up) there are no tests.
function(release_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;ARGS" ${ARGN})
  if(RELEASE_FUZZ OR NOT GTest_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RELEASE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gtest)
  add_test(NAME ${name} COMMAND ${name} ${A_ARGS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

# release_benchmark(name SOURCES ... LIBS ...): not run by make test.
function(release_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(RELEASE_FUZZ OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()

# release_fuzz(name SOURCES ... LIBS ... [CORPUS dir]): a libFuzzer target,
# run for FUZZ_SECONDS by make test, starting from a copy of its corpus. The
# run gets a temporary folder of its own (TMPDIR), which must be empty again
# when it ends: a target's scratch files may not outlive it.
function(release_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT RELEASE_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  set(seed "")
  if(A_CORPUS)
    set(seed ${A_CORPUS})
  endif()
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env UBSAN_OPTIONS=halt_on_error=1 TMPDIR=${scratch}
                   sh -c "rm -rf '${work}' '${scratch}' && mkdir -p '${work}' '${scratch}' && { [ -z '${seed}' ] || cp -r '${seed}'/. '${work}'/; } && '$<TARGET_FILE:${name}>' -max_total_time=${FUZZ_SECONDS} -timeout=10 '${work}' && { rmdir '${scratch}' || { echo 'left behind:' && ls -A '${scratch}'; exit 1; }; }")
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# release_host_executable(<target> MAIN <entry .cpp> LIBS <program libraries>
#                         [EXTRA_LIBS <libraries>] [OUTPUT <name>] [DESTINATION <dir>])
# A program on the virtual PC with one of its front ends' entry points. The
# program libraries define pc::ProgramMain, which pc_host calls, so the two
# are linked as a group. The front ends' helpers (release_headless,
# release_terminal_program, release_sdl_program) are built on this.
function(release_host_executable name)
  cmake_parse_arguments(A "" "MAIN;OUTPUT;DESTINATION" "LIBS;EXTRA_LIBS" ${ARGN})
  add_executable(${name} ${A_MAIN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RELEASE_WARNINGS})
  list(JOIN A_LIBS "," group)
  target_link_libraries(${name} PRIVATE "$<LINK_GROUP:RESCAN,${group},pc_host>" ${A_EXTRA_LIBS})
  if(A_OUTPUT)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT})
  endif()
  if(A_DESTINATION)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${A_DESTINATION})
  endif()
endfunction()

# Build rules shared by every area: warnings, sanitizers, and the helpers that
# declare libraries, tests, benchmarks and fuzz targets in one line each.

add_compile_options(-Wall -Wextra)
# A unity build includes each source into a combined one, where GCC takes a
# fixture in an anonymous namespace for one declared in a header.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
# GCC passes a block's size to the sized global delete by default; Clang 14
# only when asked.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsized-deallocation>)
endif()
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# lld links the large test executables in about half the time of the default
# linker; the build uses it where it is installed.
find_program(IRONVALE_LLD ld.lld)
if(IRONVALE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(IRONVALE_SYSTEM_ALLOCATOR)
  add_compile_definitions(IRONVALE_SYSTEM_ALLOCATOR=1)
endif()
# The checked trees (the sanitizer, ThreadSanitizer and CI's unoptimised
# trees) check the invariants the code states (core/log/Assert.h). Its own
# switch, not NDEBUG: those trees compile with -DNDEBUG as the game does.
if(IRONVALE_CHECKED)
  add_compile_definitions(IRONVALE_CHECKED=1)
endif()
if(IRONVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizer tree's executables are only ever tests: linked at a fixed
  # address they carry none of the relocations a position-independent one
  # needs for every pointer of the sanitizers' tables (a fifth of a test
  # executable), and each links about a fifth quicker.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
  # The test code carries no undefined-behaviour checks: they are a fifth to
  # a quarter of a test source's compile time under Clang (a test source:
  # 4.6 s against 3.3 s with AddressSanitizer alone), a quarter under GCC, and
  # the test code is most of the tree. The engine's libraries keep every
  # check; the engine's inline functions and templates that a test source
  # compiles for itself go without them there.
  list(APPEND IRONVALE_TEST_COMPILE_OPTIONS -fno-sanitize=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Nor does the test code carry line tables: a fifth of its compile time.
    # The sanitize preset (Clang) leaves them out of the test code too
    # (IRONVALE_TEST_COMPILE_OPTIONS -g0: 7-15% of a test source's compile
    # time). A sanitizer's report then shows the test code's frames by
    # function, the engine's with their lines.
    list(APPEND IRONVALE_TEST_COMPILE_OPTIONS -g0)
  endif()
endif()
if(IRONVALE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(IRONVALE_FUZZ)
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# Beside the tests the fuzz targets share the sanitizer tree's libraries,
# which then carry the fuzzer's coverage (a tenth more compile time); the test
# code goes without it.
if(IRONVALE_FUZZ_WITH_TESTS)
  add_compile_options(-fsanitize=fuzzer-no-link)
  list(APPEND IRONVALE_TEST_COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

if(IRONVALE_BUILD_TESTS AND NOT IRONVALE_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(IRONVALE_BUILD_BENCH AND NOT IRONVALE_FUZZ)
  find_package(benchmark REQUIRED)
endif()

# The ThreadSanitizer and fuzz trees, and a tree that builds the tests of some
# folders only, build a library or a program only when one of their tests
# needs it.
if(IRONVALE_TSAN OR IRONVALE_FUZZ OR IRONVALE_TEST_FOLDERS)
  set(IRONVALE_BUILD_ONLY_TESTED ON)
else()
  set(IRONVALE_BUILD_ONLY_TESTED OFF)
endif()

# ironvale_warnings_as_errors(dir): every target that compiles sources, defined
# in dir or below, turns warnings into errors.
function(ironvale_warnings_as_errors dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    ironvale_warnings_as_errors(${subdir})
  endforeach()
endfunction()

# ironvale_library(name SOURCES ... [DEPS ...]): one static library per area.
# Headers are included from the repository root ("core/memory/Memory.h").
function(ironvale_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(IRONVALE_BUILD_ONLY_TESTED)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# With IRONVALE_PCH every test compiles against one precompiled header:
# GoogleTest, the standard headers most tests use and the engine headers most
# included. Builds without it (the default tree) still check that every file
# includes what it uses.
if(IRONVALE_PCH AND IRONVALE_BUILD_TESTS AND NOT IRONVALE_FUZZ)
  file(WRITE ${CMAKE_BINARY_DIR}/ironvale_test_pch.cpp "// The precompiled header of the tests is built with this file.\n")
  add_library(ironvale_test_pch OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/ironvale_test_pch.cpp)
  target_link_libraries(ironvale_test_pch PRIVATE GTest::gtest GTest::gmock PkgConfig::SDL2)
  target_include_directories(ironvale_test_pch PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(ironvale_test_pch PRIVATE ${IRONVALE_TEST_COMPILE_OPTIONS})
  target_precompile_headers(ironvale_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <atomic> <cstdint> <cstring> <filesystem> <functional> <map> <memory> <string> <thread> <vector>
    ${CMAKE_SOURCE_DIR}/core/memory/Memory.h
    ${CMAKE_SOURCE_DIR}/core/base/String.h
    ${CMAKE_SOURCE_DIR}/core/base/DynArray.h)
endif()

# The seed with which whole test executables shuffle their cases (1 to 99999;
# GoogleTest takes 0 as "from the clock").
set(IRONVALE_TEST_SHUFFLE_SEED 4242 CACHE STRING "Seed of the shuffled order of the cases of whole test executables")

# The test executables that run longest, each with about the seconds it took
# in CI (the sanitizer tree's, or the ThreadSanitizer tree's for concurrency
# tests; 2 cores). A fresh tree has no timings of its own, and ctest starts
# tests in the order they are declared: the game's run, declared late, began
# last and ran alone at the end. With these costs ctest starts them first.
# Only the order changes; refresh the figures from a run's
# Testing/Temporary/CTestCostData.txt when they drift.
set(IRONVALE_LONG_TESTS
  test_vexmoor_run 1450
  test_pathlib 35
  test_engine_renderer_lighting_gl 23
  test_engine_world_debug_scripts 22
  test_engine_ui_sound 17
  test_engine_renderer_draw_gl 17
  test_tools_shadercache 17
  test_platform_havok 15
  test_engine_resource_skin_import 12
  test_engine_menus_log 11
  test_engine_menus 11
  test_squirrel_vm 10
  test_vexmoor_sample_level 9
  test_tools_shadercache_gl 8
  test_engine_visibility 7
  test_core_packages_async 8
  test_core_files_data 6
  test_engine_renderer_gl 4
  test_engine_physics_system_controller 5
  test_engine_vis_grid_jobs 4
  test_core_memory_concurrency 3
  test_core_system_concurrency 1)

# ironvale_test(name SOURCES ... [DEPS ...] [LABELS ...] [ENVIRONMENT ...]
# [SHARDS n]): a
# GoogleTest executable; each test case becomes a CTest test, run with the
# given VAR=value settings. Label "concurrency" marks the tests that also run
# under ThreadSanitizer.
function(ironvale_test name)
  if(NOT IRONVALE_BUILD_TESTS OR IRONVALE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  # A tree may build the tests of some folders only (see IRONVALE_TEST_FOLDERS).
  if(IRONVALE_TEST_FOLDERS)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    set(wanted OFF)
    foreach(prefix IN LISTS IRONVALE_TEST_FOLDERS)
      if(folder STREQUAL prefix OR folder MATCHES "^${prefix}/")
        set(wanted ON)
      endif()
    endforeach()
    if(NOT wanted)
      return()
    endif()
  endif()
  # The ThreadSanitizer build holds only the concurrency tests.
  if(IRONVALE_TSAN AND NOT "concurrency" IN_LIST ARG_LABELS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${IRONVALE_TEST_COMPILE_OPTIONS})
  if(TARGET ironvale_test_pch)
    target_precompile_headers(${name} REUSE_FROM ironvale_test_pch)
    # The shared header was built with SDL's flags (-D_REENTRANT); a test that
    # does not link SDL needs them too, or GCC ignores the header.
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:PkgConfig::SDL2,INTERFACE_COMPILE_OPTIONS>)
  endif()
  if(IRONVALE_TEST_WHOLE_EXECUTABLES)
    # One CTest test per executable: one process start instead of one per case.
    # Its cases run in an order shuffled with a fixed seed, so that a case
    # that depends on what another left behind fails; GoogleTest prints the
    # seed first, and ctest shows that output when the test fails.
    # A long executable may run as SHARDS tests, each with its share of the
    # cases (GoogleTest's sharding), so that both cores take part in it.
    set(shards 1)
    if(ARG_SHARDS)
      set(shards ${ARG_SHARDS})
    endif()
    set(cost 0)
    list(FIND IRONVALE_LONG_TESTS ${name} at)
    if(at GREATER -1)
      math(EXPR at "${at} + 1")
      list(GET IRONVALE_LONG_TESTS ${at} cost)
      math(EXPR cost "(${cost} + ${shards} - 1) / ${shards}")
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      set(test ${name})
      set(environment ${ARG_ENVIRONMENT})
      if(shards GREATER 1)
        set(test ${name}_${shard})
        list(APPEND environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard})
      endif()
      add_test(NAME ${test} COMMAND ${name} --gtest_shuffle --gtest_random_seed=${IRONVALE_TEST_SHUFFLE_SEED})
      # Labels pass as one quoted list: a test may carry several.
      set_tests_properties(${test} PROPERTIES TIMEOUT 900 LABELS "${ARG_LABELS}")
      if(environment)
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
      endif()
      if(cost GREATER 0)
        set_tests_properties(${test} PROPERTIES COST ${cost})
      endif()
    endforeach()
    return()
  endif()
  set(props TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# ironvale_test_support(name SOURCES ... [DEPS ...] [GTEST]): a fixture
# library that several test folders share, compiled once. With GTEST it uses
# GoogleTest and exists only where the tests are built; without, the fuzz
# targets may link it too.
function(ironvale_test_support name)
  cmake_parse_arguments(ARG "GTEST" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_GTEST AND (NOT IRONVALE_BUILD_TESTS OR IRONVALE_FUZZ))
    return()
  endif()
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_GTEST)
    target_link_libraries(${name} PUBLIC GTest::gtest GTest::gmock)
    target_compile_options(${name} PRIVATE ${IRONVALE_TEST_COMPILE_OPTIONS})
  endif()
endfunction()

# ironvale_bench(name SOURCES ... [DEPS ...]): a Google Benchmark executable.
function(ironvale_bench name)
  if(NOT IRONVALE_BUILD_BENCH OR IRONVALE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY IRONVALE_BENCHMARKS ${name})
endfunction()

# ironvale_fuzz(name SOURCES ... [DEPS ...] [CORPUS dir]): a libFuzzer target
# (LLVMFuzzerTestOneInput). In the fuzz build and in a tree with
# IRONVALE_FUZZ_WITH_TESTS (CI's sanitizer tree) it runs under ctest: first over
# its seeds, so every seed stays a regression test, then fuzzing for its
# share of IRONVALE_FUZZ_BUDGET_SECONDS. In the fuzz build its objects also
# link a replay tool (name_replay) run over its seed corpus, one that prints
# nothing per input (cmake/FuzzReplayQuiet.cmake). Trees that set
# IRONVALE_FUZZ_REPLAY (the default tree) build the replay tool and its test
# too; the ThreadSanitizer tree and CI's optimised tree leave them out, as the
# sanitizer tree's fuzz runs replay the same seeds.
if(IRONVALE_FUZZ)
  # The replay tools' entry point, compiled once for all of them.
  add_library(ironvale_fuzz_replay_main OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/FuzzReplay.cpp)
endif()
function(ironvale_add_fuzz_replay_test name replay seeds)
  add_test(NAME fuzz_replay.${name}
    COMMAND ${CMAKE_COMMAND} -DREPLAY=$<TARGET_FILE:${replay}> -DSEEDS=${seeds}
            -P ${CMAKE_SOURCE_DIR}/cmake/FuzzReplayQuiet.cmake)
  set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz_replay TIMEOUT 300)
endfunction()
function(ironvale_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  set(seeds "")
  if(ARG_CORPUS)
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  endif()
  if(IRONVALE_FUZZ OR IRONVALE_FUZZ_WITH_TESTS)
    # The target's objects, compiled once for the fuzzer and the replay tool.
    add_library(${name}_objects OBJECT ${ARG_SOURCES})
    # The program's own objects, not a library of the graph's layers.
    set_target_properties(${name}_objects PROPERTIES IRONVALE_PROGRAM_OBJECTS ON)
    target_link_libraries(${name}_objects PRIVATE ${ARG_DEPS})
    target_include_directories(${name}_objects PRIVATE ${CMAKE_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY IRONVALE_FUZZ_EXECUTABLES ${name}_objects)
    add_executable(${name} $<TARGET_OBJECTS:${name}_objects>)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    set_property(GLOBAL APPEND PROPERTY IRONVALE_FUZZ_TARGETS ${name})
    set_property(GLOBAL PROPERTY IRONVALE_FUZZ_${name}_DIR ${CMAKE_CURRENT_BINARY_DIR})
    set_property(GLOBAL PROPERTY IRONVALE_FUZZ_${name}_SEEDS "${seeds}")
    if(ARG_CORPUS AND IRONVALE_FUZZ)
      add_executable(${name}_replay $<TARGET_OBJECTS:${name}_objects> $<TARGET_OBJECTS:ironvale_fuzz_replay_main>)
      target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
      ironvale_add_fuzz_replay_test(${name} ${name}_replay ${seeds})
    endif()
  elseif(IRONVALE_BUILD_TESTS AND NOT IRONVALE_TSAN AND IRONVALE_FUZZ_REPLAY)
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/FuzzReplay.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY IRONVALE_FUZZ_EXECUTABLES ${name})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    if(ARG_CORPUS)
      ironvale_add_fuzz_replay_test(${name} ${name} ${seeds})
    endif()
  endif()
endfunction()

# Sets out to TRUE when target links library, directly or through the
# libraries it links.
function(ironvale_links_library target library out)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL library)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(links ${current} LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Once every area is read, every fuzz target that links the engine's log runs
# with it quiet (tests/FuzzQuietLog.cpp; in the fuzz tree its objects, which
# the replay tool shares): a line per input would cost most of the fuzzing
# budget. Targets of the script VM and the shader translator
# alone do not link the log.
function(ironvale_quiet_fuzz_logs)
  get_property(targets GLOBAL PROPERTY IRONVALE_FUZZ_EXECUTABLES)
  foreach(name IN LISTS targets)
    ironvale_links_library(${name} core_log links_log)
    if(links_log)
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/FuzzQuietLog.cpp)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ironvale_quiet_fuzz_logs)

# Once every area is read, the fuzz tests share the budget: each target gets
# an equal part, but never less than IRONVALE_FUZZ_MIN_SECONDS, so adding a
# target shortens the others' runs instead of lengthening the whole.
function(ironvale_add_fuzz_tests)
  get_property(targets GLOBAL PROPERTY IRONVALE_FUZZ_TARGETS)
  list(LENGTH targets count)
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR seconds "${IRONVALE_FUZZ_BUDGET_SECONDS} / ${count}")
  if(seconds LESS IRONVALE_FUZZ_MIN_SECONDS)
    set(seconds ${IRONVALE_FUZZ_MIN_SECONDS})
  endif()
  foreach(name IN LISTS targets)
    get_property(dir GLOBAL PROPERTY IRONVALE_FUZZ_${name}_DIR)
    get_property(seeds GLOBAL PROPERTY IRONVALE_FUZZ_${name}_SEEDS)
    add_test(NAME fuzz.${name}
      COMMAND $<TARGET_FILE:${name}> -max_total_time=${seconds} -timeout=10 -rss_limit_mb=2048
              ${dir}/${name}_corpus ${seeds}
      WORKING_DIRECTORY ${dir})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  endforeach()
endfunction()
if(IRONVALE_FUZZ OR IRONVALE_FUZZ_WITH_TESTS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ironvale_add_fuzz_tests)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/LibraryGraph.cmake)

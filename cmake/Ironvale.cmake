# Build rules shared by every area: warnings, sanitizers, and the helpers that
# declare libraries, tests, benchmarks and fuzz targets in one line each.

add_compile_options(-Wall -Wextra)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

if(IRONVALE_SYSTEM_ALLOCATOR)
  add_compile_definitions(IRONVALE_SYSTEM_ALLOCATOR=1)
endif()
if(IRONVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(IRONVALE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(IRONVALE_FUZZ)
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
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

# ironvale_library(name SOURCES ... [DEPS ...]): one static library per area.
# Headers are included from the repository root ("core/memory/Memory.h").
function(ironvale_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ironvale_test(name SOURCES ... [DEPS ...] [LABELS ...]): a GoogleTest executable;
# each test case becomes a CTest test. Label "concurrency" marks the tests that
# also run under ThreadSanitizer.
function(ironvale_test name)
  if(NOT IRONVALE_BUILD_TESTS OR IRONVALE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  # The ThreadSanitizer build holds only the concurrency tests.
  if(IRONVALE_TSAN AND NOT "concurrency" IN_LIST ARG_LABELS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set(props TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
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
# (LLVMFuzzerTestOneInput). In the fuzz build it runs for IRONVALE_FUZZ_SECONDS
# under ctest; in the other builds it is a replay tool run over its seed corpus,
# so every seed stays a regression test under the sanitizers.
function(ironvale_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(IRONVALE_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(MAKE_DIRECTORY ${work})
    set(seeds "")
    if(ARG_CORPUS)
      set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
    endif()
    add_test(NAME fuzz.${name}
      COMMAND ${name} -max_total_time=${IRONVALE_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 ${work} ${seeds})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  elseif(IRONVALE_BUILD_TESTS)
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/FuzzReplay.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    if(ARG_CORPUS)
      add_test(NAME fuzz_replay.${name} COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
      set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz_replay TIMEOUT 300)
    endif()
  endif()
endfunction()

# Runs one case of the folder check over a small project written afresh into
# WORK: two library folders, base and top above it, with the case's own
# files and CMake lines. Configures it with the check as it is by default
# (fatal) or with the case's options, and fails unless the configure step
# fails or passes as the case expects and its output names what the case
# expects.
#   cmake -DCASE=<name> -DIRONVALE_SOURCE_DIR=<repository> -DWORK=<dir> -P FolderLayers.cmake

# Each case: whether the configure passes, a text its output must hold, and
# its files (path, then content; "@" stands for a line break).
# No fault: a sub-folder without a CMakeLists.txt, a generated source, a
# whole-archive wrapper and a header-only library with its header set.
set(clean_passes ON)
set(clean_says "Configuring done")
set(clean_files
  top/CMakeLists.txt "add_library(top STATIC Top.c)@target_link_libraries(top PUBLIC base)@add_library(top_whole INTERFACE)@target_link_libraries(top_whole INTERFACE \"$<LINK_LIBRARY:WHOLE_ARCHIVE,top>\")@add_library(top_headers INTERFACE)@target_sources(top_headers INTERFACE FILE_SET HEADERS FILES Top.h)@target_link_libraries(top_headers INTERFACE base)"
  base/CMakeLists.txt "add_library(base STATIC Base.c detail/Part.c \${CMAKE_BINARY_DIR}/Made.c)@file(WRITE \${CMAKE_BINARY_DIR}/Made.c \"\")")

set(foreign_passes OFF)
set(foreign_says "base \\(base\\) compiles top/Stray.c")
set(foreign_files
  base/CMakeLists.txt "add_library(base STATIC Base.c ../top/Stray.c)"
  top/Stray.c "")

set(inner_library_passes OFF)
set(inner_library_says "base \\(base\\) compiles base/inner/Inner.c")
set(inner_library_files
  base/CMakeLists.txt "add_library(base STATIC Base.c inner/Inner.c)@add_subdirectory(inner)"
  base/inner/CMakeLists.txt "add_library(inner STATIC Inner.c)"
  base/inner/Inner.c "")

# A folder whose sources another folder's library compiles is a folder too:
# its includes count.
set(hosted_two_way_passes OFF)
set(hosted_two_way_says "base and hosted include each other \\(base/Base.c includes hosted/Hosted.h, hosted/Hosted.c includes base/Base.h\\)")
set(hosted_two_way_files
  CMakeLists.txt "cmake_minimum_required(VERSION 3.25)@project(FolderLayers LANGUAGES C)@include(${IRONVALE_SOURCE_DIR}/cmake/LibraryGraph.cmake)@add_subdirectory(base)@add_subdirectory(top)@add_subdirectory(hosted)"
  hosted/CMakeLists.txt "target_sources(base PRIVATE Hosted.c)"
  hosted/Hosted.c "#include \"hosted/Hosted.h\"@#include \"base/Base.h\""
  hosted/Hosted.h "// hosted"
  base/Base.c "#include \"base/Base.h\"@#include \"hosted/Hosted.h\"")

# With the check made a warning the same fault passes, named.
set(warned_passes ON)
set(warned_says "CMake Warning.*base \\(base\\) compiles top/Stray.c")
set(warned_options -DIRONVALE_FOLDER_LAYERS_FATAL=OFF)
set(warned_files ${foreign_files})

# A program's objects held in an OBJECT library are the program's: they may
# come from any folder.
set(program_objects_passes ON)
set(program_objects_says "Configuring done")
set(program_objects_files
  top/CMakeLists.txt "add_library(top STATIC Top.c)@target_link_libraries(top PUBLIC base)@add_library(tool_objects OBJECT Tool.c ../base/detail/Part.c)@set_target_properties(tool_objects PROPERTIES IRONVALE_PROGRAM_OBJECTS ON)@add_executable(tool $<TARGET_OBJECTS:tool_objects>)"
  top/Tool.c "int main(void) { return 0; }")

set(rename_passes OFF)
set(rename_says "top_again only renames top")
set(rename_files
  top/CMakeLists.txt "add_library(top STATIC Top.c)@target_link_libraries(top PUBLIC base)@add_library(top_again INTERFACE)@target_link_libraries(top_again INTERFACE top)")

set(two_way_passes OFF)
set(two_way_says "base and top include each other \\(base/Base.c includes top/Top.h, top/Top.c includes base/Base.h\\)")
set(two_way_files
  base/Base.c "#include \"base/Base.h\"@#include \"top/Top.h\"")

set(owned_interface_passes ON)
set(owned_interface_says "Configuring done")
set(owned_interface_files
  base/CMakeLists.txt "add_library(base STATIC Base.c)@ironvale_owned_interfaces(base BaseHost.h)"
  base/Base.c "#include \"base/BaseHost.h\"@#include \"top/Top.h\""
  top/Top.c "#include \"top/Top.h\"@#include \"base/BaseHost.h\"")

set(undeclared_interface_passes OFF)
set(undeclared_interface_says "base and top include each other")
set(undeclared_interface_files
  base/Base.c "#include \"base/BaseHost.h\"@#include \"top/Top.h\""
  top/Top.c "#include \"top/Top.h\"@#include \"base/BaseHost.h\"")

cmake_policy(SET CMP0007 NEW)

if(NOT DEFINED ${CASE}_passes)
  message(FATAL_ERROR "No case ${CASE}")
endif()

# The project every case starts from: top includes base, base nothing above.
set(files
  CMakeLists.txt "cmake_minimum_required(VERSION 3.25)@project(FolderLayers LANGUAGES C)@include(${IRONVALE_SOURCE_DIR}/cmake/LibraryGraph.cmake)@add_subdirectory(base)@add_subdirectory(top)"
  base/CMakeLists.txt "add_library(base STATIC Base.c)"
  base/Base.c "#include \"base/Base.h\""
  base/Base.h "// base"
  base/BaseHost.h "// the host of base"
  base/detail/Part.c "#include \"base/Base.h\""
  top/CMakeLists.txt "add_library(top STATIC Top.c)@target_link_libraries(top PUBLIC base)"
  top/Top.c "#include \"top/Top.h\"@#include \"base/Base.h\""
  top/Top.h "// top"
  ${${CASE}_files})

file(REMOVE_RECURSE ${WORK})
while(files)
  list(POP_FRONT files path content)
  string(REPLACE "@" "\n" content "${content}")
  # A case's file replaces the project's one of the same path.
  file(WRITE ${WORK}/source/${path} "${content}\n")
endwhile()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build ${${CASE}_options}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(output "${output}${errors}")
if(result EQUAL 0)
  set(passed ON)
else()
  set(passed OFF)
endif()
if(NOT passed STREQUAL ${CASE}_passes)
  message(FATAL_ERROR "${CASE}: the configure passed=${passed}, expected ${${CASE}_passes}:\n${output}")
endif()
if(NOT output MATCHES "${${CASE}_says}")
  message(FATAL_ERROR "${CASE}: the output does not say \"${${CASE}_says}\":\n${output}")
endif()

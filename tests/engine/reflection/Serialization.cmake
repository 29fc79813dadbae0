# Tests and fuzz targets of the run-time types, the class registry, the
# object serializers and the binary state stream.
ironvale_test(test_engine_reflection_serialization
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RTTITest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjectFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BinaryStateTest.cpp
  DEPS engine_reflection game_globals)

ironvale_fuzz(fuzz_object_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectFileFuzz.cpp
  DEPS engine_reflection game_globals
  CORPUS corpus/object_file)

ironvale_fuzz(fuzz_binary_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BinaryStateFuzz.cpp
  DEPS engine_reflection game_globals
  CORPUS corpus/binary_state)

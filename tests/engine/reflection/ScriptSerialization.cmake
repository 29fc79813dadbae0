# Tests of the script serializer, over the script host's fixture.
ironvale_test(test_engine_reflection_script
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScriptSerializerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GraphTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/squirrel/host/ScriptHostFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/external/squirrel/ScriptMachine.cpp
    ${CMAKE_SOURCE_DIR}/tests/external/squirrel/SqApiFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/external/squirrel/SqApiStackText.cpp
  DEPS engine_reflection_script game_globals)

ironvale_fuzz(fuzz_script_table
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScriptTableFuzz.cpp
    ${CMAKE_SOURCE_DIR}/tests/external/squirrel/ScriptMachine.cpp
  DEPS engine_reflection_script game_globals
  CORPUS corpus/script_table)

# The script serializer: described objects as script tables. A library of its
# own, so that users of the reflection library alone do not link the script VM.
ironvale_library(engine_reflection_script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectSerializerScript.cpp
  DEPS engine_reflection squirrel_host squirrel core_log core_base core_memory core_system)

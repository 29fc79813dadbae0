# Run-time types, the class registry, the object serializers and the binary
# state stream.
set(REFLECTION_SERIALIZATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RTTIProperty.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RTTIType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FoliageScaling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RTTIObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Graph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectSerializerBinaryFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BinaryStateBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BinaryStateSerializer.cpp
)

# cmake -DREPLAY=<tool> -DSEEDS=<folder> -P FuzzReplayQuiet.cmake
#
# Replays a fuzz target's seeds and fails when the tool fails or prints
# anything per input: its output must be what it prints with no input at all,
# but for the count of inputs replayed.
execute_process(COMMAND ${REPLAY} RESULT_VARIABLE idle_result OUTPUT_VARIABLE idle ERROR_VARIABLE idle)
execute_process(COMMAND ${REPLAY} ${SEEDS} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0 OR NOT idle_result EQUAL 0)
  message(FATAL_ERROR "replay failed: ${result} (with no input: ${idle_result})")
endif()
string(REGEX REPLACE "replayed [0-9]+ inputs\n" "" idle "${idle}")
string(REGEX REPLACE "replayed [0-9]+ inputs\n" "" output "${output}")
if(NOT output STREQUAL idle)
  message(FATAL_ERROR "the inputs printed more than no input does; with no input the output is:\n${idle}")
endif()

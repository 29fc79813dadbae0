#!/bin/sh
# Runs an OpenGL test program: under a virtual X server (Mesa's software
# renderer) when no display is set. The first argument is the leak
# suppressions file for the GL driver's own libraries; the race suppressions
# for them (ThreadSanitizer) lie beside it, in GLRaces.supp.
suppressions="$1"
shift
# No desktop bus: SDL would otherwise start one through X for its screen
# saver calls, and the bus library keeps buffers past exit.
export DBUS_SESSION_BUS_ADDRESS="disabled:"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$suppressions"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}suppressions=$(dirname "$suppressions")/GLRaces.supp"
# LeakSanitizer scans every thread's memory for its exit check; in about one
# run in four of a program that made a GL context its tracer itself crashes
# while it scans the main thread (in ScanRangeForPointers, at a small address:
# a dynamic TLS range left by the GL driver the display's close unloaded),
# "LeakSanitizer has encountered a fatal error", whatever the program did.
# Only then, and only when every case of the program passed before it, is the
# program run again, at most twice, and the output says so each time: a run
# with a failed case stands as it is, a leak report among them.
tracer_failed_after_passing() {
  grep -q "LeakSanitizer has encountered a fatal error" "$1" &&
    grep -q '^\[  PASSED  \]' "$1" &&
    ! grep -q '^\[  FAILED  \]' "$1"
}
run() {
  output=$(mktemp)
  "$@" >"$output" 2>&1
  result=$?
  reruns=0
  while [ $result -ne 0 ] && [ $reruns -lt 2 ] && tracer_failed_after_passing "$output"; do
    cat "$output"
    echo "== RERUN: every case passed, then LeakSanitizer's tracer failed at exit; running the program once more" >&2
    "$@" >"$output" 2>&1
    result=$?
    reruns=$((reruns + 1))
  done
  cat "$output"
  rm -f "$output"
  return $result
}
if [ -n "$DISPLAY" ]; then
  run "$@"
  exit $?
fi
# The server picks a free display itself and writes its number once it is
# ready: xvfb-run -a can give two tests started at the same moment the same
# display, and a program whose server goes away hangs in its exit handlers.
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
while [ ! -s "$number" ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "the virtual X server did not start" >&2
    rm -f "$number"
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(cat "$number")"
export DISPLAY
rm -f "$number"
run "$@"
status=$?
kill "$server"
wait "$server" 2>/dev/null
exit $status

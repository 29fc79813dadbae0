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
# The software GL driver is loaded with the program at start-up, and with it
# the libraries it needs:
# - The display's close unloads a driver loaded as usual, before the leak
#   check: what the driver keeps for the process's life is then reported
#   from "<unknown module>", which no suppression can name.
# - LeakSanitizer's exit check scans the dynamic TLS blocks of every thread.
#   The clang 14 runtime guesses the extent of a block it saw handed out from
#   the heap by a glibc header it expects 16 bytes in front of it whenever
#   the block starts 16 bytes past a page boundary: there lies
#   AddressSanitizer's own chunk header instead, read as a start and a size,
#   and the tracer crashes scanning that range ("LeakSanitizer has
#   encountered a fatal error", in ScanRangeForPointers at a small address),
#   as often as the heap puts the block there. The driver's LLVM (and a few
#   other libraries it brings) keep their thread-local data in the dynamic
#   model; loaded at start-up they take the static TLS, and no block is left
#   to guess.
# The program's children (the game of the game-run tests) inherit the preload.
software_driver() {
  for dir in $(echo "${LIBGL_DRIVERS_PATH:-}" | tr ':' ' ') "/usr/lib/$(uname -m)-linux-gnu/dri" /usr/lib64/dri /usr/lib/dri; do
    if [ -e "$dir/swrast_dri.so" ]; then
      echo "$dir/swrast_dri.so"
      return
    fi
  done
}
preload=$(software_driver)
run() {
  LD_PRELOAD="${LD_PRELOAD:+$LD_PRELOAD }$preload" "$@"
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

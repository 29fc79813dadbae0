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
# LeakSanitizer's exit check scans the dynamic TLS blocks of every thread.
# The clang 14 runtime guesses the extent of a block it saw handed out from
# the heap by a glibc header it expects 16 bytes in front of it whenever the
# block starts 16 bytes past a page boundary: there lies AddressSanitizer's
# own chunk header instead, read as a start and a size, and the tracer
# crashes scanning that range ("LeakSanitizer has encountered a fatal error"
# in ScanRangeForPointers, at a small address), as often as the heap puts
# the block there. The software GL driver's own thread-local data, GLX's and
# the dispatch's are in the static model; its LLVM's and a few other
# libraries' it brings are in the dynamic one, and they get such blocks as
# the driver loads them. Loaded with the program at start-up they take the
# static TLS as well, and no block is left to guess. The program's children
# (the game of the game-run tests) inherit the preload.
dynamic_tls_libraries() {
  for dir in $(echo "${LIBGL_DRIVERS_PATH:-}" | tr ':' ' ') "/usr/lib/$(uname -m)-linux-gnu/dri" /usr/lib64/dri /usr/lib/dri; do
    [ -e "$dir/swrast_dri.so" ] || continue
    ldd "$dir/swrast_dri.so" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | while read -r library; do
      if readelf -lW "$library" 2>/dev/null | grep -q ' TLS ' && ! readelf -dW "$library" 2>/dev/null | grep -q STATIC_TLS; then
        echo "$library"
      fi
    done
    return
  done
}
preload=$(dynamic_tls_libraries | tr '\n' ' ')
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

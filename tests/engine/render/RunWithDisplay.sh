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
if [ -z "$DISPLAY" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
exec "$@"

#!/usr/bin/env bash
# Sets the machine up, builds the optimised tree and runs the game over the
# sample data packed beside it (build/default/game/data/data0.bin). With a
# display the game shows its main menu and runs until it is quit; on Mesa's
# software renderer the script says once how fast to expect it. Without one
# it runs under a virtual X server, driven by its start-up command file
# (-autoexec:): the start prompt is photographed and answered by itself,
# "sqrun menus" photographs the main menu, then starts a new game on the
# first level ("start_level 0 1"), which loads through the loading screen
# (photographed while the world warms up) and starts without waiting for a
# key (d_auto_start_level); half a second into play the level is
# photographed and "sqrun tour" walks the player, quick saves, walks on,
# quick loads and says whether the player stands where the save left it,
# opens the in-game menu (photographed), closes it, photographs the level
# with the sample HUD and quits, so the command ends; the log of the run is
# printed at the end, then the screenshots' paths.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target vexmoor data_package data_mods

log="${XDG_DATA_HOME:-$HOME/.local/share}/Quillmark/Vexmoor/log.txt"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # Mesa's software rasteriser (no GPU, or a virtual X server) draws the
  # level at a few frames a second: once the game's log names its renderer,
  # that is said once, with the setting that helps.
  stamp=$(mktemp)
  trap 'rm -f "$stamp"' EXIT
  build/default/game/vexmoor "$@" &
  game=$!
  (
    while kill -0 "$game" 2>/dev/null; do
      if [ "$log" -nt "$stamp" ] && grep -aq 'OGL: Renderer - ' "$log" 2>/dev/null; then
        if grep -aqE 'OGL: Renderer - .*(llvmpipe|softpipe|Software Rasterizer)' "$log"; then
          echo "run.sh: OpenGL runs on Mesa's software renderer: expect 5-10 frames a second at the default" \
            "settings, 15-34 with Options > Video > Overall quality set to Low."
        fi
        break
      fi
      sleep 0.2
    done
  ) &
  wait "$game"
else
  autoexec=$(mktemp --suffix=.cfg)
  trap 'rm -f "$autoexec"' EXIT
  # The new game waits until the main menu has been photographed.
  printf 'sqrun menus "start_level 0 1" "sqrun tour"\n' >"$autoexec"
  # No sound card either: SDL's dummy audio driver plays the sound unheard.
  SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" DBUS_SESSION_BUS_ADDRESS=disabled: xvfb-run -a build/default/game/vexmoor \
    "-autoexec:$autoexec" -set:d_screenshot_start_prompt=1 -set:d_auto_start_menu=1 -set:d_auto_start_level=1 "$@"
fi
echo "== $log"
cat "$log"
# The engine writes paths with backslashes; the file is at the same path
# with slashes.
sed -n 's/^.*Screenshot written: //p' "$log" | tr '\\' '/' | while IFS= read -r shot; do
  echo "== screenshot: $shot"
done

#!/bin/sh
# The program in a window on a private Xvfb display must show exactly what the headless back-end renders.
# usage: check_window_capture.sh DIR FRAMES TESSIM [extra args...]
#
# The window paces its frames by the real clock, so after FRAMES frames at least FRAMES/60 s of game time have
# passed, and on a busy machine far more. The comparison is therefore made once the start-up is over and the
# screen holds still (the title waits for a tap), where the picture no longer depends on the machine's speed: the
# headless run, whose clock advances exactly 1/60 s a frame, reaches that same picture after FRAMES frames.
set -eu
dir="$1"; frames="$2"; tessim="$3"; shift 3
here=$(cd "$(dirname "$0")" && pwd)
# Each run starts from empty documents of its own, as on a first launch.
rm -rf "$dir/headless" "$dir/window"
mkdir -p "$dir/headless" "$dir/window"
rm -f "$dir/window.png" "$dir/headless.png"
"$tessim" --headless --frames "$frames" --documents "$dir/headless" --capture "$dir/headless.png" "$@"
"$here/../support/run_under_xvfb.sh" "$tessim" --frames "$frames" --scale 2 --documents "$dir/window" \
  --capture "$dir/window.png" "$@"
info=$(convert "$dir/window.png" -format '%w %h' info:)
[ "$info" = "320 480" ] || { echo "window capture is $info, not 320 480" >&2; exit 1; }
# compare prints the number of differing pixels on stderr; it exits 1 when they differ.
diff=$(compare -metric AE "$dir/headless.png" "$dir/window.png" "$dir/difference.png" 2>&1) || true
if [ "$diff" != "0" ]; then
  echo "window and headless pictures differ in $diff pixels (see $dir/difference.png)" >&2
  exit 1
fi
echo "window capture ok: $info, same as headless after $frames frames"

#!/bin/sh
# Runs a command that writes a PNG, then checks the picture's size and one pixel with ImageMagick.
# usage: run_and_check_capture.sh PNG "WIDTH HEIGHT srgba(R,G,B" command args...
set -eu
png="$1"; expected="$2"; shift 2
rm -f "$png"
"$@"
info=$(convert "$png" -format '%w %h %[pixel:p{160,240}]' info:)
case "$info" in
  "$expected"*) echo "capture ok: $info" ;;
  *) echo "capture wrong: '$info', expected '$expected...'" >&2; exit 1 ;;
esac

#!/bin/sh
# Relative paths on the command line mean the folder the program starts in, although the device moves the
# working folder to the bundle: the capture and the save record land in DIR, as the README's example expects.
# usage: run_with_relative_paths.sh DIR TESSIM
set -eu
dir="$1"; tessim="$2"
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
"$tessim" --headless --frames 3 --documents docs --capture out.png
[ -s out.png ] || { echo "the capture is not in the start folder $dir" >&2; exit 1; }
[ -s docs/Tessimsav ] || { echo "the save record is not in $dir/docs" >&2; exit 1; }
echo "relative paths ok: $dir/out.png, $dir/docs/Tessimsav"

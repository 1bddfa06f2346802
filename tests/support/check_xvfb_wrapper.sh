#!/bin/sh
# run_under_xvfb.sh must come back when its X server will not stop: a stand-in Xvfb announces a display, then
# ignores the request to end (as a server busy in a loop does). The wrapper has to end it and return the
# command's status instead of waiting on it for ever.
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$(mktemp -d "${TMPDIR:-/tmp}/fakexvfb.XXXXXX") || exit 1
trap 'rm -rf "$bin"' EXIT
cat >"$bin/Xvfb" <<'FAKE'
#!/bin/sh
trap '' TERM
echo 97 >&3
exec 3>&-
while :; do sleep 1; done
FAKE
chmod +x "$bin/Xvfb"
PATH="$bin:$PATH" timeout 60 "$here/run_under_xvfb.sh" sh -c 'test "$DISPLAY" = ":97" && exit 7'
status=$?
if [ "$status" -ne 7 ]; then
  echo "check_xvfb_wrapper: expected the command's status 7, got $status (124: the wrapper hung)" >&2
  exit 1
fi
echo "check_xvfb_wrapper: ok"

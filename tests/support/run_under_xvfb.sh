#!/bin/sh
# Runs a command on a private Xvfb display and returns the command's status.
# usage: run_under_xvfb.sh command args...
#
# Not xvfb-run: it picks a display number by looking for lock files, which races with every other X server
# starting on the machine, and it waits for the server's ready signal in a way that hangs forever when the signal
# comes early (likely on a loaded machine). Here the server chooses a free display itself (-displayfd) and writes
# its number once it accepts connections; we wait for that with a generous bound and start again a few times if
# the server dies on the way up.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX") || exit 1
server=
# Stops the server: asked first, killed if it has not gone within 5 s (a server busy in a loop never reads the
# request, and waiting on it would hang the test until its time-out).
stop_server() {
  kill "$server" 2>/dev/null
  n=0
  while kill -0 "$server" 2>/dev/null && [ "$n" -lt 50 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  kill -9 "$server" 2>/dev/null
  wait "$server" 2>/dev/null
}
cleanup() {
  [ -n "$server" ] && stop_server
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# -noreset: a server resets when its last client goes, and refuses connections meanwhile; a test that closes one
# window and opens the next would sometimes find no X server at all.
display=
for attempt in 1 2 3 4 5; do
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/log" 2>&1 &
  server=$!
  # Up to 20 s: a loaded machine can be slow to start a server, but it starts in well under a second here; one
  # that has not by then is stuck (seen: busy in a loop for minutes) and the next attempt does better.
  waited=0
  while [ "$waited" -lt 200 ]; do
    if grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; then
      display=$(head -n 1 "$work/display")
      break
    fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
    waited=$((waited + 1))
  done
  [ -n "$display" ] && break
  echo "run_under_xvfb: Xvfb did not start (attempt $attempt):" >&2
  sed 's/^/  /' "$work/log" >&2
  stop_server
  server=
done
if [ -z "$display" ]; then
  echo "run_under_xvfb: giving up on Xvfb" >&2
  exit 1
fi

# A throwaway server for this command alone, reachable only on its local socket.
DISPLAY=":$display" "$@"
status=$?
exit "$status"

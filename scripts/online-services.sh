#!/bin/sh
# Starts the loopback stand-ins of the online services (web service, lobby server, match server and, with
# prosody installed, the chat) on 127.0.0.1 with free ports and prints the settings to start two games with:
# online play and, through one shared discovery port, local multiplayer. Each game's Documents and the
# community's accounts are kept across runs in $XDG_DATA_HOME/tessim/online-services (--data DIR moves them).
# Needs a build (cmake --build --preset dev): the match server and the bundle's chat domains come from it.
# Options: see tests/servers/online_services.py --help.
here=$(cd "$(dirname "$0")/.." && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/tests/servers/online_services.py" "$@"

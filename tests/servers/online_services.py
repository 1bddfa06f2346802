#!/usr/bin/env python3
"""Starts every loopback stand-in of the online services on 127.0.0.1 with free ports, for two games to play
against: the web service (tolvex_web_service.py with its function modules), the lobby server
(tolvex_lobby_server.py), the match server (tessim_match_server) and the chat (Debian's prosody, with a
certificate authority and a server certificate made for the run, and the accounts the web service knows; an
account registered in the community becomes a chat account too).

It prints the settings (environment variables) to start two games with, then "ready", and runs until
SIGINT or SIGTERM (or "quit" on its standard input); at the stop, a server still running a few seconds after
its SIGTERM is killed. The chat's domains are those of the bundle's "oconf.bar" (--bundle), so the games need
no other configuration. The two games share one discovery port (each its own
game port), so they find each other's rooms in local multiplayer as well as meet online.

What is kept across runs lives in the data folder (--data; $XDG_DATA_HOME/tessim/online-services, else
~/.local/share/tessim/online-services): each game's Documents (game1/, game2/: profiles, career, options,
stored community logins) and the web service's world (world.json: the accounts registered in the community,
friends, mail, scores). A run's own files (the chat's server, certificates and logs) are in a temporary run
folder removed at the stop (or, when the services were killed, by the next run), or in --folder DIR, kept,
which is then the data folder too unless --data names another. The chat learns the kept accounts again as
their players log in.

  online_services.py [--bundle DIR] [--match-server PROGRAM] [--game PROGRAM] [--data DIR] [--folder DIR]
                     [--no-chat]
"""
import argparse
import ctypes
import fcntl
import os
import re
import shlex
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import tolvex_web_service as web  # noqa: E402
import tolvex_lobby_server as lobby  # noqa: E402

DEFAULT_DOMAINS = ("chat.tolvex.invalid", "rooms.chat.tolvex.invalid")


def free_port(kind=socket.SOCK_STREAM, away_from=()):
    """A free port of 127.0.0.1, more than 4 from each of away_from (a game whose port is taken moves up)."""
    while True:
        with socket.socket(socket.AF_INET, kind) as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        if all(abs(port - other) > 4 for other in away_from):
            return port


def data_folder():
    base = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(base, "tessim", "online-services")


def bundle_domains(bundle):
    """The chat's user and room domains from the bundle's oconf.bar ("key:value" lines up to an empty one)."""
    values = {}
    try:
        with open(os.path.join(bundle, "oconf.bar"), encoding="latin-1") as f:
            for line in f.read().split("\n"):
                line = line.rstrip("\r")
                if not line:
                    break
                key, _, value = line.partition(":")
                values[key.strip()] = value.strip()
    except OSError:
        pass
    return values.get("ChatDomian", DEFAULT_DOMAINS[0]), values.get("ChatRoomDomian", DEFAULT_DOMAINS[1])


def private_file(path, mode="w"):
    """A file of the chat only its user reads (made so, not narrowed after the fact)."""
    return os.fdopen(os.open(path, os.O_WRONLY | os.O_CREAT | (os.O_APPEND if "a" in mode else os.O_TRUNC), 0o600),
                     mode)


class Chat:
    """prosody on 127.0.0.1:port for the user domain and its room service, TLS required, with a certificate
    issued for the run by an authority of the run (ca.pem).

    prosody and prosodyctl run as the services' user (run_as_root keeps them so when that is root), the only
    one that reads the server's key, the accounts (kept hashed) and the logs; the certificates stay readable
    by all, since the games trust the run's authority. No password is ever on a command line: prosodyctl
    reads it on its standard input."""

    def __init__(self, folder, domain, rooms):
        self.folder = folder
        self.domain = domain
        self.rooms = rooms
        self.port = free_port()
        self.config = os.path.join(folder, "prosody.cfg.lua")
        self.process = None
        # The web service answers requests on several threads; one prosodyctl at a time writes the accounts.
        self.lock = threading.Lock()
        # The names (in lower case) this run's chat has an account for.
        self.known = set()
        os.makedirs(os.path.join(folder, "data"), mode=0o700, exist_ok=True)
        # A kept folder of an earlier run may have left its key and accounts open to others (files written
        # again keep their mode). A link is passed by: what it leads to is not the run's.
        for top, folders, files in os.walk(folder):
            for name in [os.path.join(top, f) for f in folders + files]:
                mode = os.lstat(name).st_mode
                if not stat.S_ISLNK(mode):
                    os.chmod(name, mode & 0o7700)
        self._certificates()
        self._write_config()
        # The authority's key is not needed once the server's certificate is signed.
        os.remove(os.path.join(folder, "ca.key"))

    @property
    def ca_file(self):
        return os.path.join(self.folder, "ca.pem")

    def _openssl(self, *args):
        with private_file(os.path.join(self.folder, "openssl.log"), "a") as log:
            subprocess.run(["openssl"] + list(args), cwd=self.folder, stdout=log, stderr=log, check=True,
                           umask=0o077)

    def _certificates(self):
        with private_file(os.path.join(self.folder, "ext.cnf")) as f:
            f.write("subjectAltName=DNS:%s,DNS:%s,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                    "extendedKeyUsage=serverAuth\n" % (self.domain, self.rooms))
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        self._openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                      "/CN=Tessim Loopback CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                      "keyUsage=critical,keyCertSign,cRLSign")
        self._openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=" + self.domain)
        self._openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                      "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf")
        with open(os.path.join(self.folder, "server.pem"), "a") as out, open(self.ca_file) as ca:
            out.write(ca.read())
        for public in ("ca.pem", "server.pem"):
            os.chmod(os.path.join(self.folder, public), 0o644)

    def _write_config(self):
        d = self.folder
        with private_file(self.config) as f:
            f.write('pidfile = "%s/data/prosody.pid"\n' % d)
            f.write('data_path = "%s/data"\n' % d)
            f.write('certificates = "%s"\n' % d)
            # A throw-away server for this run, with nothing outside loopback.
            f.write("run_as_root = true\n")
            f.write('umask = "077"\n')
            f.write('interfaces = { "127.0.0.1" }\n')
            f.write("c2s_ports = { %d }\n" % self.port)
            f.write('modules_enabled = { "roster"; "saslauth"; "tls"; "disco"; "ping"; }\n')
            f.write('modules_disabled = { "s2s"; "offline"; "c2s_timeout"; }\n')
            # Accounts keep SCRAM-SHA-1 keys (and log in by SCRAM or by PLAIN over TLS), not the password.
            f.write('authentication = "internal_hashed"\n')
            f.write("c2s_require_encryption = true\n")
            f.write("allow_unencrypted_plain_auth = false\n")
            f.write('log = { { levels = { min = "info" }, to = "file", filename = "%s/data/prosody.log" } }\n' % d)
            f.write('ssl = { key = "%s/server.key"; certificate = "%s/server.pem"; }\n' % (d, d))
            f.write('VirtualHost "%s"\n' % self.domain)
            f.write('Component "%s" "muc"\n' % self.rooms)
            # Rooms are listed by service discovery, as the chat's room search expects.
            f.write("    muc_room_default_public = true\n")

    def register(self, name, password):
        """Makes (or replaces) the chat account of a user; the chat logs in with the name in lower case."""
        # prosodyctl asks for the password twice, a line each: one with a line break cannot be given.
        if "\n" in password:
            raise ValueError("the chat takes no password with a line break")
        with self.lock, private_file(os.path.join(self.folder, "prosodyctl.log"), "a") as log:
            subprocess.run(["prosodyctl", "--config", self.config, "register", name.lower(), self.domain],
                           input=("%s\n%s\n" % (password, password)).encode(), stdout=log, stderr=log,
                           check=True, umask=0o077, timeout=60)
            self.known.add(name.lower())

    def ensure(self, name, password):
        """Makes the chat account of a user who logged in, when this run's chat has none yet: the accounts of
        earlier runs are kept by the web service, which has only their passwords' hashes to keep."""
        with self.lock:
            if name.lower() in self.known:
                return
        self.register(name, password)

    def start(self):
        self.process = subprocess.Popen(["prosody", "--config", self.config, "-F"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, umask=0o077,
                                        preexec_fn=end_with_this_process)
        limit = time.monotonic() + 10
        while time.monotonic() < limit:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("prosody does not listen; see %s/data/prosody.log" % self.folder)


def end_with_this_process():
    """In a server's child before it runs: it gets SIGTERM when the services' process ends, however it ends (a
    SIGKILL leaves no time to stop it), so no server outlives the services."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


# Rooms that can play at once (each on a match server of its own).
MATCH_SERVERS = 4


def start_match_server(program):
    process = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True,
                               preexec_fn=end_with_this_process)
    first = process.stdout.readline().split()
    if len(first) != 2 or first[0] != "port":
        process.kill()
        process.wait()
        raise RuntimeError("%s did not say its port" % program)
    return process, int(first[1])


RUN_FOLDER_PREFIX = "tessim-online-"
# In a run folder made so that a later run may remove it once no run holds it (an earlier script's folders
# are held by nothing: those stay).
RUN_FOLDER_MARK = ".removed-when-not-held"


def hold_folder(path):
    """Holds a run folder for the life of the process: a lock on the folder itself, which a kill -9 lets go
    with the process. The open folder, or None when another run holds it."""
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        os.close(fd)
        return None
    return fd


def remove_abandoned_run_folders(base):
    """Removes the temporary run folders of this user's earlier runs that no running services hold (a run
    killed with SIGKILL had no time to remove its own)."""
    try:
        names = os.listdir(base)
    except OSError:
        return
    for name in names:
        if not re.fullmatch(re.escape(RUN_FOLDER_PREFIX) + "[a-z0-9_]{8}", name):
            continue
        path = os.path.join(base, name)
        try:
            found = os.lstat(path)
            if not stat.S_ISDIR(found.st_mode) or found.st_uid != os.getuid():
                continue
            if not os.path.isfile(os.path.join(path, RUN_FOLDER_MARK)):
                continue
            held = hold_folder(path)
        except OSError:
            continue
        if held is not None:
            shutil.rmtree(path, ignore_errors=True)
            os.close(held)


def make_run_folder():
    """A new temporary run folder, held (hold_folder) for the life of the process; the folder and the open
    one. It is held before it is marked, so no later run takes it for abandoned."""
    folder = tempfile.mkdtemp(prefix=RUN_FOLDER_PREFIX)
    held = hold_folder(folder)
    if held is None:
        raise RuntimeError("the new run folder %s is held by another process" % folder)
    open(os.path.join(folder, RUN_FOLDER_MARK), "w").close()
    return folder, held


class Stop:
    """What the services wait for to stop: SIGINT or SIGTERM, "quit" on the standard input or a server that
    ended. A signal's handler runs in the main thread between two of its steps, wherever that thread is: inside
    a wait that holds a lock (a threading.Event's), say, which the handler would then wait for for ever. So a
    stop only sets a flag, and the wait sleeps and looks at it."""

    def __init__(self):
        self.requested = False

    def request(self, *_):
        self.requested = True

    def handle_signals(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            signal.signal(sig, self.request)

    def wait(self, timeout):
        """True once a stop was asked for, else False after timeout seconds."""
        if not self.requested:
            time.sleep(timeout)
        return self.requested


# Seconds a server has to end after SIGTERM before it is killed.
END_GRACE = 5


def end_servers(processes, grace=END_GRACE):
    """Ends the servers' processes: SIGTERM to all, then SIGKILL to those still running after grace seconds, so
    that a stuck server does not hold the services' stop."""
    running = [p for p in processes if p.poll() is None]
    for process in running:
        process.terminate()
    limit = time.monotonic() + grace
    for process in running:
        try:
            process.wait(max(0, limit - time.monotonic()))
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    build = os.path.join(ROOT, "build", "dev")
    parser.add_argument("--bundle", default=os.path.join(build, "bundle"))
    parser.add_argument("--match-server", default=os.path.join(build, "tests", "tessim_match_server"))
    parser.add_argument("--game", default=os.path.join(build, "source", "tessim"))
    parser.add_argument("--data", help="what is kept across runs: the games' Documents and the services' "
                        "accounts (default: the --folder, else %s)" % data_folder())
    parser.add_argument("--folder", help="keep the run's own files (the chat's) here, not in a temporary folder")
    parser.add_argument("--no-chat", action="store_true", help="no prosody: the community stops at its chat")
    args = parser.parse_args()

    remove_abandoned_run_folders(tempfile.gettempdir())
    if args.folder:
        folder = args.folder
        os.makedirs(folder, exist_ok=True)
    else:
        folder, _held = make_run_folder()
    data = os.path.abspath(args.data or args.folder or data_folder())
    os.makedirs(data, exist_ok=True)
    # One run at a time keeps its world and the games' Documents in a data folder (held until the end).
    in_use = open(os.path.join(data, ".in-use"), "w")
    try:
        fcntl.flock(in_use, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        print("the data folder %s is in use by another run of the services; --data DIR names another" % data,
              file=sys.stderr)
        if not args.folder:
            shutil.rmtree(folder, ignore_errors=True)
        return 1
    stop = Stop()
    stop.handle_signals()

    web.load_function_modules()
    try:
        # No test reads the requests of a run for players: none are kept.
        service = web.WebService(0, world=os.path.join(data, "world.json"), record=0)
    except SystemExit as refused:  # its world file is held by a web service started by hand, or unreadable
        print(refused, file=sys.stderr)
        if not args.folder:
            shutil.rmtree(folder, ignore_errors=True)
        return 1
    lobby_server = lobby.LobbyServer(0)
    # The lobby login is taken only from a player logged in to this web service.
    lobby_server.web_service = service
    matches = []
    chat = None
    serving = []
    try:
        # A match server plays one room at a time; the lobby gives each launched room one that is free, so
        # rooms launched at once all play.
        match_ports = []
        for _ in range(MATCH_SERVERS):
            process, port = start_match_server(args.match_server)
            matches.append(process)
            match_ports.append(port)
        lobby_server.match_server = [("127.0.0.1", port) for port in match_ports]
        service.state["lobby_port"] = str(lobby_server.port)
        if not args.no_chat:
            domain, rooms = bundle_domains(args.bundle)
            chat = Chat(os.path.join(folder, "chat"), domain, rooms)
            import tolvex_fn_account  # loaded with the function modules

            # The built-in accounts as they are; the others (kept hashed) when their players log in.
            for name, account in tolvex_fn_account.BUILT_IN.items():
                if tolvex_fn_account.ACCOUNTS.get(name) == account:
                    chat.register(name, account[0])
            chat.start()
            service.on_register = chat.register
            # register() replaces the chat account's password as well.
            service.on_password = chat.register
            service.on_login = chat.ensure
            service.config["ChatServer"] = "127.0.0.1"
            service.config["ChatDomain"] = domain
            service.config["ChatRoomDomain"] = rooms
        for s in (service.server, lobby_server.server):
            threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
            serving.append(s)

        common = [("TESSIM_ONLINE_HOST", "127.0.0.1:%d" % service.port)]
        if chat:
            common += [("TESSIM_CHAT_HOST", "127.0.0.1:%d" % chat.port), ("TESSIM_CHAT_CA", chat.ca_file)]
        # Local multiplayer: both games listen on one discovery port (the game shares it) and broadcast on the
        # loopback network; each has a game port of its own.
        discovery = free_port(socket.SOCK_DGRAM)
        common += [("TESSIM_NET_LOCAL_IP", "127.0.0.1"), ("TESSIM_NET_BROADCAST", "127.255.255.255"),
                   ("TESSIM_NET_DISCOVERY_PORT", discovery)]
        print("# Loopback online services (Ctrl-C, SIGTERM or \"quit\" stops them)")
        print("#   run files (%s): %s" % ("kept" if args.folder else "removed at the stop", folder))
        print("#   kept across runs (the games' Documents, the community's accounts): %s" % data)
        print("#   web service 127.0.0.1:%d, lobby 127.0.0.1:%d, match servers 127.0.0.1:%s%s" % (
            service.port, lobby_server.port, ",".join(str(port) for port in match_ports),
            ", chat 127.0.0.1:%d (prosody, %s)" % (chat.port, chat.domain) if chat else ", no chat"))
        print("#   accounts: alice/secret, bob/hunter2, and any registered in the community")
        for name, value in common:
            print("export %s=%s" % (name, shlex.quote(str(value))))
        ports = [discovery]
        for game in (1, 2):
            documents = os.path.join(data, "game%d" % game)
            os.makedirs(documents, exist_ok=True)
            ports.append(free_port(socket.SOCK_DGRAM, away_from=ports))
            own = [("TESSIM_NET_PORT", ports[-1]), ("TESSIM_DOCUMENTS", documents)]
            print("# game %d:" % game)
            # Side by side on one desktop each game keeps playing while the other has the focus.
            print(" ".join("%s=%s" % (k, shlex.quote(str(v))) for k, v in own) + " " + shlex.quote(args.game) +
                  " --run-unfocused")
        print("ready", flush=True)

        def commands():
            for line in sys.stdin:
                if line.strip() == "quit":
                    break
            else:
                return  # the end of the input is not the end of the services
            stop.request()

        threading.Thread(target=commands, daemon=True).start()
        while not stop.wait(0.2):
            if any(m.poll() is not None for m in matches) or (chat and chat.process.poll() is not None):
                print("a service ended; stopping", file=sys.stderr)
                return 1
        return 0
    finally:
        service.stopping.set()
        for s in serving:
            s.shutdown()
        for s in (service.server, lobby_server.server):
            s.server_close()
        end_servers(matches + ([chat.process] if chat and chat.process else []))
        if not args.folder:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

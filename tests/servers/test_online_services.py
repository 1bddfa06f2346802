#!/usr/bin/env python3
"""scripts/online-services.sh as a player runs it: the settings it prints for two games, where the games keep
their Documents, and that what the games and the services keep outlives a stop, so that the next run finds
the same players (their files, their accounts, their chat logins).

Needs the built match server (tessim_match_server: $TESSIM_MATCH_SERVER, the working folder of ctest, or
build/dev/tests); the chat part needs prosody and openssl."""
import base64
import os
import queue
import re
import shlex
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "scripts", "online-services.sh")
sys.path.insert(0, HERE)
import tolvex_lobby_server as lobby  # noqa: E402
import tolvex_web_service as svc  # noqa: E402


def match_server():
    for candidate in (os.environ.get("TESSIM_MATCH_SERVER", ""), os.path.abspath("tessim_match_server"),
                      os.path.join(ROOT, "build", "dev", "tests", "tessim_match_server")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


MATCH_SERVER = match_server()
HAVE_CHAT = all(os.access(p, os.X_OK) for p in ("/usr/bin/prosody", "/usr/bin/prosodyctl", "/usr/bin/openssl"))


class Services:
    """One run of the script until its "ready": what it printed, read as a player reads it."""

    def __init__(self, test, *args, env=None, match_server=None, stderr=None):
        match_server = match_server or MATCH_SERVER
        test.assertIsNotNone(match_server)
        command = [SCRIPT, "--match-server", match_server, "--bundle", os.path.join(HERE, "no-bundle")] + list(args)
        # In a process group of its own, with what it starts: whatever outlives it is ended with the group.
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
                                        text=True, env=dict(os.environ, **(env or {})), start_new_session=True)
        test.addCleanup(self.stop)
        lines = queue.Queue()
        self.reader = threading.Thread(
            target=lambda: [lines.put(line) for line in self.process.stdout] + [lines.put(None)], daemon=True)
        self.reader.start()
        self.output = ""
        self.common = {}
        self.games = []
        self.commands = []
        self.run_folder = None
        limit = time.monotonic() + 60
        while True:
            try:
                line = lines.get(timeout=max(0.1, limit - time.monotonic()))
            except queue.Empty:
                line = None
            test.assertIsNotNone(line, "no \"ready\" from the script:\n" + self.output)
            self.output += line
            line = line.rstrip("\n")
            if line == "ready":
                break
            found = re.match(r"#\s+run files [^:]*: (.*)$", line)
            if found:
                self.run_folder = found.group(1)
            elif line.startswith("export "):
                name, _, value = shlex.split(line[7:])[0].partition("=")
                self.common[name] = value
            elif line and not line.startswith("#"):
                # "NAME=VALUE ... program [options]": one game's settings, then its command.
                words = shlex.split(line)
                settings = [w for w in words if "=" in w and not w.startswith("-")]
                self.games.append(dict(w.split("=", 1) for w in settings))
                self.commands.append(words[len(settings):])
        test.assertEqual(len(self.games), 2, self.output)

    def stop(self):
        """Stops the services as Ctrl-C does; their exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        try:
            status = self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        # Servers of the script that outlived it (a test found they do) would hold the test's output open
        # until the test's time-out: they end here, so the test ends with its failure.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.reader.join(5)
        for pipe in (self.process.stdin, self.process.stdout):
            pipe.close()
        return status

    def ask(self, text):
        """A community request to the web service, as the overlay sends it."""
        body = ("b=" + svc.pack(text.encode())).encode()
        url = "http://%s/ope/Orvane.php" % self.common["TESSIM_ONLINE_HOST"]
        with urllib.request.urlopen(url, body, timeout=30) as reply:
            return reply.read().decode("latin-1")


def chat_login(host, ca_file, domain, user, password):
    """An XMPP login (TLS, then SASL PLAIN) as the community's chat makes it; True when the server accepts."""
    address, _, port = host.partition(":")
    sock = socket.create_connection((address, int(port or 5222)), timeout=20)
    buffer = b""

    def until(*tokens):
        nonlocal buffer
        while not any(t in buffer for t in tokens):
            piece = sock.recv(4096)
            if not piece:
                raise ConnectionError("the chat closed the stream: %r" % buffer)
            buffer += piece
        seen = buffer
        buffer = b""
        return seen

    opening = ("<?xml version='1.0'?><stream:stream to='%s' xmlns='jabber:client' "
               "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>" % domain).encode()
    try:
        sock.sendall(opening)
        until(b"</stream:features>")
        sock.sendall(b"<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>")
        until(b"<proceed")
        sock = ssl.create_default_context(cafile=ca_file).wrap_socket(sock, server_hostname=domain)
        sock.sendall(opening)
        until(b"</stream:features>")
        credentials = base64.b64encode(("\0%s\0%s" % (user, password)).encode()).decode()
        sock.sendall(("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>%s</auth>"
                      % credentials).encode())
        return b"<success" in until(b"<success", b"</failure>")
    finally:
        sock.close()


def lobby_room_names(port, host_uid, guest_uid):
    """The players' names of a room as the lobby shows them to a guest who joins it: the host (logged in to the
    lobby with host_uid) creates it, the guest (guest_uid) joins."""

    def reply(sock, kind, fields):
        sock.sendall(lobby.packet(kind, fields))
        while True:
            head = b""
            while len(head) < 2:
                piece = sock.recv(2 - len(head))
                if not piece:
                    raise ConnectionError("the lobby closed the connection")
                head += piece
            body = b""
            while len(body) < int.from_bytes(head, "big"):
                piece = sock.recv(int.from_bytes(head, "big") - len(body))
                if not piece:
                    raise ConnectionError("the lobby closed the connection")
                body += piece
            if int.from_bytes(body[2:6], "big") == kind + 1:  # pushes pass
                r = lobby.Reader(body[6:])
                if r.i32() != 0:
                    raise AssertionError("request %d refused" % kind)
                return r

    with socket.create_connection(("127.0.0.1", port), timeout=20) as host, \
            socket.create_connection(("127.0.0.1", port), timeout=20) as guest:
        for sock, uid in ((host, host_uid), (guest, guest_uid)):
            reply(sock, 5, (1).to_bytes(4, "big") + lobby.s16(uid) + b"\x00")
        room = reply(host, 11, lobby.s16("room") + b"\x01\x01\x00\x02" + lobby.s16("d") + lobby.s16("") +
                     b"\x00").i32()
        joined = reply(guest, 15, room.to_bytes(4, "big") + b"\x02" + lobby.s16(""))
        names = []
        for _ in range(joined.i32()):
            names.append(joined.text().decode("latin-1"))
            joined.text(), joined.byte(), joined.text()
        return names


@unittest.skipIf(MATCH_SERVER is None, "the match server is not built")
class OnlineServicesScriptTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessim-services-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_what_the_games_and_the_services_keep_outlives_a_stop(self):
        env = {"XDG_DATA_HOME": self.folder}
        kept = os.path.join(self.folder, "tessim", "online-services")
        chat = [] if HAVE_CHAT else ["--no-chat"]
        first = Services(self, *chat, env=env)
        documents = [g["TESSIM_DOCUMENTS"] for g in first.games]
        self.assertNotEqual(documents[0], documents[1])
        for folder in documents:
            self.assertTrue(os.path.isdir(folder))
            self.assertEqual(os.path.commonpath([folder, kept]), kept)
        with open(os.path.join(documents[0], "Tessimsav"), "wb") as f:
            f.write(b"career")
        registered = first.ask("f|11|i|1|u|dana|p|pw dana|e|dana@mail.test|c|FR|ef|0|o|1|l|FR|")
        self.assertTrue(registered.startswith("f|11|r|s|u|"), registered)
        uid = registered.split("|")[5]

        def names_in_a_room(services):
            # dana logs in to Online and opens a room; bob joins it.
            self.assertTrue(services.ask("f|15|i|1|u|dana|p|pw dana|").startswith("f|15|r|s|u|%s|" % uid))
            self.assertTrue(services.ask("f|15|i|1|u|bob|p|hunter2|").startswith("f|15|r|s|u|78|"))
            address = services.ask("f|107|i|1|u|%s|" % uid).split("|")
            return lobby_room_names(int(address[5]), uid, "78")

        # A player registered in this run shows by name in online rooms, and so does one kept from before.
        self.assertEqual(names_in_a_room(first), ["dana", "bob"])
        # A second run on the same folder would write over the first one's world: it is refused.
        other = subprocess.run([SCRIPT, "--match-server", MATCH_SERVER, "--no-chat"], capture_output=True,
                               text=True, timeout=60, env=dict(os.environ, **env), stdin=subprocess.DEVNULL)
        self.assertNotEqual(other.returncode, 0)
        self.assertIn("in use by another run", other.stderr)
        # So is a web service started by hand on the run's world file.
        by_hand = subprocess.run([sys.executable, os.path.join(HERE, "tolvex_web_service.py"), "--world",
                                  os.path.join(kept, "world.json")], capture_output=True, text=True, timeout=60,
                                 stdin=subprocess.DEVNULL)
        self.assertNotEqual(by_hand.returncode, 0)
        self.assertIn("is in use by another web service", by_hand.stderr)
        self.assertIsNotNone(first.run_folder, first.output)
        self.assertTrue(os.path.isdir(first.run_folder))
        self.assertEqual(first.stop(), 0)
        self.assertFalse(os.path.exists(first.run_folder))

        second = Services(self, *chat, env=env)
        self.assertEqual([g["TESSIM_DOCUMENTS"] for g in second.games], documents)
        with open(os.path.join(documents[0], "Tessimsav"), "rb") as f:
            self.assertEqual(f.read(), b"career")
        self.assertEqual(names_in_a_room(second), ["dana", "bob"])
        if HAVE_CHAT:
            host, ca = second.common["TESSIM_CHAT_HOST"], second.common["TESSIM_CHAT_CA"]
            self.assertTrue(chat_login(host, ca, "chat.tolvex.invalid", "dana", "pw dana"))
            self.assertFalse(chat_login(host, ca, "chat.tolvex.invalid", "dana", "wrong"))
        self.assertEqual(second.stop(), 0)

    def assert_kept_privately(self, run, data, passwords, account):
        """Nothing in the run or data folder holds one of the passwords as typed, and what in the run folder
        holds a key or names the account (a file, or a folder that lists one) is not for its group or others."""
        for top in (run, data):
            for folder, folders, files in os.walk(top):
                for name in files:
                    path = os.path.join(folder, name)
                    with open(path, "rb") as f:
                        content = f.read()
                    for typed in passwords:
                        self.assertNotIn(typed.encode(), content, path)
                    if top == run and (b"PRIVATE KEY" in content or account.encode() in content or account in name):
                        self.assertEqual(os.stat(path).st_mode & 0o077, 0, "%s: %o" % (path, os.stat(path).st_mode))
                if top == run and any(account in name for name in files + folders):
                    self.assertEqual(os.stat(folder).st_mode & 0o077, 0, "%s: %o" % (folder, os.stat(folder).st_mode))

    @unittest.skipUnless(HAVE_CHAT, "prosody or openssl is not installed")
    def test_the_chat_keeps_no_password_in_the_clear_and_shows_none(self):
        # prosodyctl as the services find it, with every command line it is given written down.
        tools = os.path.join(self.folder, "bin")
        os.makedirs(tools)
        command_lines = os.path.join(self.folder, "prosodyctl-argv")
        with open(os.path.join(tools, "prosodyctl"), "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" >>'%s'\nexec /usr/bin/prosodyctl \"$@\"\n" % command_lines)
        os.chmod(os.path.join(tools, "prosodyctl"), 0o755)
        env = {"PATH": tools + os.pathsep + os.environ["PATH"]}
        data = os.path.join(self.folder, "data")
        password = "pw erin 7Kq"
        # The chat makes the account when it is registered, and again in a later run (a new run folder, so a
        # new chat) when its player logs in.
        requests = [("registered", "f|11|i|1|u|erin|p|%s|e|erin@mail.test|c|FR|ef|0|o|1|l|FR|" % password,
                     "f|11|r|s|"),
                    ("kept", "f|15|i|1|u|erin|p|%s|" % password, "f|15|r|s|")]
        for case, request, answer in requests:
            with self.subTest(account=case):
                run = os.path.join(self.folder, "run-" + case)
                services = Services(self, "--folder", run, "--data", data, env=env)
                try:
                    reply = services.ask(request)
                    self.assertTrue(reply.startswith(answer), reply)
                    host, ca = services.common["TESSIM_CHAT_HOST"], services.common["TESSIM_CHAT_CA"]
                    self.assertTrue(chat_login(host, ca, "chat.tolvex.invalid", "erin", password))
                    self.assertFalse(chat_login(host, ca, "chat.tolvex.invalid", "erin", "wrong"))
                    # The built-in bob's password too, which the chat learns at the start.
                    self.assert_kept_privately(run, data, (password, "hunter2"), "erin")
                    # The certificates stay readable: the games trust the run's authority.
                    self.assertTrue(os.stat(ca).st_mode & 0o004)
                finally:
                    status = services.stop()
                self.assertEqual(status, 0)
        # prosodyctl made the account both times, and never saw a password on its command line (which every
        # local user reads in ps).
        with open(command_lines) as f:
            arguments = f.read().split("\n")
        self.assertEqual(sum(1 for a in arguments if a == "erin"), 2, arguments)
        for typed in (password, "secret", "hunter2"):
            self.assertNotIn(typed, arguments)

    @unittest.skipUnless(HAVE_CHAT, "prosody or openssl is not installed")
    def test_a_changed_password_is_the_chats_too(self):
        services = Services(self, env={"XDG_DATA_HOME": self.folder})
        host, ca = services.common["TESSIM_CHAT_HOST"], services.common["TESSIM_CHAT_CA"]
        registered = services.ask("f|11|i|1|u|Dana|p|pw dana|e|dana@mail.test|c|FR|ef|0|o|1|l|FR|")
        self.assertTrue(registered.startswith("f|11|r|s|"), registered)
        # A registered player (the chat's name in lower case) and a built-in one, whose chat account the
        # services made at their start.
        for name, old in [("Dana", "pw dana"), ("bob", "hunter2")]:
            with self.subTest(name=name):
                new = "new " + old
                change = "f|50|i|1|u|%s|p|%s|np|%s|vp|%s|"
                self.assertEqual(services.ask(change % (name, old, new, new)), "f|50|r|s|")
                self.assertTrue(services.ask("f|15|i|1|u|%s|p|%s|" % (name, new)).startswith("f|15|r|s|"))
                self.assertTrue(chat_login(host, ca, "chat.tolvex.invalid", name.lower(), new))
                self.assertFalse(chat_login(host, ca, "chat.tolvex.invalid", name.lower(), old))
                # A password the chat cannot take (a line break) is refused, and the last one stays for both.
                self.assertEqual(services.ask(change % (name, new, "a\nb", "a\nb")), "f|50|r|e|12|")
                self.assertTrue(services.ask("f|15|i|1|u|%s|p|%s|" % (name, new)).startswith("f|15|r|s|"))
                self.assertTrue(chat_login(host, ca, "chat.tolvex.invalid", name.lower(), new))
        self.assertEqual(services.stop(), 0)

    @unittest.skipUnless(HAVE_CHAT, "prosody or openssl is not installed")
    def test_a_kept_run_folder_of_an_earlier_run_is_closed_to_others(self):
        # An earlier run's chat left its key and accounts readable by everyone.
        import online_services
        accounts = os.path.join(self.folder, "chat", "data", "chat%2etolvex%2einvalid", "accounts")
        os.makedirs(accounts, mode=0o755)
        for folder in (os.path.join(self.folder, "chat"), os.path.join(self.folder, "chat", "data"), accounts):
            os.chmod(folder, 0o755)
        old = [os.path.join(accounts, "dana.dat"), os.path.join(self.folder, "chat", "server.key")]
        for path in old:
            with open(path, "w") as f:
                f.write("return {};\n")
            os.chmod(path, 0o644)
        # Links in it lead out of it, to a file and a folder of the player's that stay as they are.
        outside = os.path.join(self.folder, "outside")
        os.makedirs(os.path.join(outside, "folder"))
        with open(os.path.join(outside, "notes"), "w") as f:
            f.write("mine\n")
        for name in ("notes", "folder"):
            os.chmod(os.path.join(outside, name), 0o644 if name == "notes" else 0o755)
            os.symlink(os.path.join(outside, name), os.path.join(accounts, name))
        online_services.Chat(os.path.join(self.folder, "chat"), "chat.tolvex.invalid", "rooms.chat.tolvex.invalid")
        for path in [os.path.join(self.folder, "chat", "data"), accounts] + old:
            self.assertEqual(os.stat(path).st_mode & 0o077, 0, path)
        self.assertEqual(os.stat(os.path.join(outside, "notes")).st_mode & 0o777, 0o644)
        self.assertEqual(os.stat(os.path.join(outside, "folder")).st_mode & 0o777, 0o755)

    def test_a_world_file_held_by_a_web_service_started_by_hand_is_refused_and_leaves_no_run_folder(self):
        data = os.path.join(self.folder, "data")
        temporary = os.path.join(self.folder, "tmp")
        os.makedirs(data)
        os.makedirs(temporary)
        by_hand = subprocess.Popen([sys.executable, os.path.join(HERE, "tolvex_web_service.py"), "--port", "0",
                                    "--world", os.path.join(data, "world.json")], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(by_hand.wait)
        self.addCleanup(by_hand.kill)
        self.assertTrue(by_hand.stdout.readline().startswith("port "))  # the world is held from here on
        run = subprocess.run([SCRIPT, "--match-server", MATCH_SERVER, "--no-chat", "--data", data],
                             capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL,
                             env=dict(os.environ, TMPDIR=temporary))
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("is in use by another web service", run.stderr)
        self.assertNotIn("Traceback", run.stderr)
        self.assertEqual(os.listdir(temporary), [])

    def test_the_services_own_servers_end_with_the_script_even_when_it_is_killed(self):
        services = Services(self, *([] if HAVE_CHAT else ["--no-chat"]), env={"XDG_DATA_HOME": self.folder})
        found = re.search(r"match servers 127\.0\.0\.1:([0-9,]+)", services.output)
        self.assertIsNotNone(found, services.output)
        ports = [int(p) for p in found.group(1).split(",") if p]
        chat = services.common.get("TESSIM_CHAT_HOST")
        services.process.kill()
        services.process.wait()

        def still_served():
            busy = []
            for port in ports:
                with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
                    try:
                        probe.bind(("127.0.0.1", port))
                    except OSError:
                        busy.append(port)
            if chat:
                try:
                    socket.create_connection(("127.0.0.1", int(chat.rpartition(":")[2])), timeout=1).close()
                    busy.append(chat)
                except OSError:
                    pass
            return busy

        limit = time.monotonic() + 20
        while still_served() and time.monotonic() < limit:
            time.sleep(0.1)
        self.assertEqual(still_served(), [])

    def test_a_run_folder_left_by_a_killed_run_is_removed_by_the_next(self):
        temporary = os.path.join(self.folder, "tmp")
        os.makedirs(temporary)
        env = {"TMPDIR": temporary}

        def run(data):
            return Services(self, "--no-chat", "--data", os.path.join(self.folder, data), env=env)

        running = run("a")
        killed = run("b")
        killed.process.kill()
        killed.process.wait()
        self.assertTrue(os.path.isdir(killed.run_folder))
        # A folder of a like name that no run made stays.
        other = os.path.join(temporary, "tessim-online-notes")
        os.makedirs(other)
        later = run("c")
        self.assertFalse(os.path.exists(killed.run_folder))
        self.assertTrue(os.path.isdir(running.run_folder))
        self.assertTrue(os.path.isdir(later.run_folder))
        self.assertTrue(os.path.isdir(other))
        for services in (running, later):
            self.assertEqual(services.stop(), 0)
            self.assertFalse(os.path.exists(services.run_folder))

    def test_where_the_kept_files_are(self):
        xdg = os.path.join(self.folder, "xdg")
        home = os.path.join(self.folder, "home")
        run = os.path.join(self.folder, "run")
        # (environment, options, the folder that holds what is kept)
        cases = [({"XDG_DATA_HOME": xdg}, [], os.path.join(xdg, "tessim", "online-services")),
                 ({"XDG_DATA_HOME": "", "HOME": home}, [], os.path.join(home, ".local", "share", "tessim",
                                                                         "online-services")),
                 ({"XDG_DATA_HOME": xdg}, ["--folder", run], run),
                 ({"XDG_DATA_HOME": xdg}, ["--folder", run, "--data", home], home)]
        for env, options, kept in cases:
            with self.subTest(env=env, options=options):
                services = Services(self, "--no-chat", *options, env=env)
                for game, settings in enumerate(services.games, 1):
                    self.assertEqual(settings["TESSIM_DOCUMENTS"], os.path.join(kept, "game%d" % game))
                self.assertEqual(services.stop(), 0)
                self.assertTrue(os.path.isdir(os.path.join(kept, "game1")))

    def test_the_two_games_hear_each_other_on_one_discovery_port(self):
        services = Services(self, "--no-chat", env={"XDG_DATA_HOME": self.folder})
        # Every game on one machine listens on the discovery port together and broadcasts on loopback; each
        # has a game port of its own, far enough from the other's that neither moves onto it.
        self.assertEqual(services.common.get("TESSIM_NET_BROADCAST"), "127.255.255.255")
        self.assertEqual(services.common.get("TESSIM_NET_LOCAL_IP"), "127.0.0.1")
        self.assertGreater(int(services.common.get("TESSIM_NET_DISCOVERY_PORT", "0")), 0, services.output)
        for game in services.games:
            self.assertNotIn("TESSIM_NET_DISCOVERY_PORT", game)
        ports = [int(g["TESSIM_NET_PORT"]) for g in services.games]
        self.assertGreater(abs(ports[0] - ports[1]), 4)
        self.assertNotIn(int(services.common["TESSIM_NET_DISCOVERY_PORT"]), ports)
        # Side by side on one desktop, a game whose window lost the focus keeps playing (and announcing its
        # room) while the player uses the other.
        for command in services.commands:
            self.assertIn("--run-unfocused", command[1:], services.output)


# Run in a child: waits for a stop as the services' main loop does, with the signal sent at one step (a line, a
# call or a return of Python code, in the wait or in what it calls) of the wait, for each step in turn; a wait
# stuck for ever shows where, on standard error, and ends the child.
SIGNAL_AT_EACH_STEP = r"""
import faulthandler, os, signal, sys
sys.path.insert(0, sys.argv[1])
import online_services

def wait_until_stopped(at, sig):
    stop = online_services.Stop()
    stop.handle_signals()
    steps = 0

    def tracer(frame, event, arg):
        nonlocal steps
        steps += 1
        if steps == at:
            os.kill(os.getpid(), sig)
        return tracer

    sys.settrace(tracer)
    try:
        stopped = stop.wait(0.1)
    finally:
        sys.settrace(None)
    # A signal at the last steps of a wait is seen by the next one.
    return steps, stopped or stop.wait(0.1)

steps, _ = wait_until_stopped(0, signal.SIGINT)
for at in range(1, steps + 1):
    for sig in (signal.SIGINT, signal.SIGTERM):
        faulthandler.dump_traceback_later(20, exit=True)
        print("%s at step %d of %d" % (signal.Signals(sig).name, at, steps), flush=True)
        if not wait_until_stopped(at, sig)[1]:
            sys.exit("%s at step %d of the wait did not stop it" % (signal.Signals(sig).name, at))
faulthandler.cancel_dump_traceback_later()
print("stopped every time", flush=True)
"""


class StopTest(unittest.TestCase):
    def test_a_signal_at_any_step_of_the_wait_stops_it(self):
        # A signal's handler runs in the main thread between two of its steps, wherever the wait is (holding a
        # lock of its own, say).
        try:
            run = subprocess.run([sys.executable, "-c", SIGNAL_AT_EACH_STEP, HERE], capture_output=True, text=True,
                                 timeout=600, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired as stuck:
            self.fail("the waits did not end:\n%s%s" % (stuck.stdout or "", stuck.stderr or ""))
        self.assertEqual(run.returncode, 0, run.stdout[-300:] + run.stderr)
        self.assertTrue(run.stdout.endswith("stopped every time\n"), run.stdout[-300:])


def running(pid):
    """Whether a process (a child of another) still runs: not ended, nor ended and left unreaped."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except FileNotFoundError:
        return False


class ScriptStopTest(unittest.TestCase):
    """The ways the services stop, with stand-ins of the match server that say a port and sleep: each writes
    its process id down, and some ignore SIGTERM as a stuck server does."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessim-services-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def match_servers(self, name, stubborn):
        program = os.path.join(self.folder, name)
        with open(program, "w") as f:
            f.write("#!/bin/sh\n%secho $$ >>'%s.pids'\necho port 9\nexec sleep 600\n"
                    % ("trap '' TERM\n" if stubborn else "", program))
        os.chmod(program, 0o755)
        return program

    def test_every_way_of_stopping_ends_the_script_and_its_servers(self):
        def signal_to_the_script(sig):
            return lambda services, pids: services.process.send_signal(sig)

        def quit(services, pids):
            services.process.stdin.write("quit\n")
            services.process.stdin.flush()

        def end_a_match_server(services, pids):
            os.kill(pids[0], signal.SIGKILL)

        # (how, the match servers ignore SIGTERM, the script's exit status, what it says on standard error)
        cases = [("Ctrl-C", signal_to_the_script(signal.SIGINT), True, 0, ""),
                 ("SIGTERM", signal_to_the_script(signal.SIGTERM), False, 0, ""),
                 ("SIGTERM", signal_to_the_script(signal.SIGTERM), True, 0, ""),
                 ("quit", quit, False, 0, ""),
                 ("a match server ended", end_a_match_server, True, 1, "a service ended; stopping")]
        for number, (how, stop, stubborn, status, said) in enumerate(cases):
            with self.subTest(how=how, stubborn=stubborn):
                name = "match-server-%d" % number
                program = self.match_servers(name, stubborn)
                errors = open(os.path.join(self.folder, name + ".err"), "w+")
                self.addCleanup(errors.close)
                services = Services(self, "--no-chat", "--data", os.path.join(self.folder, name + ".data"),
                                    env={"TMPDIR": self.folder}, match_server=program, stderr=errors)
                with open(program + ".pids") as f:
                    pids = [int(pid) for pid in f.read().split()]
                self.assertEqual(len(pids), 4)
                stop(services, pids)
                try:
                    ended = services.process.wait(30)
                except subprocess.TimeoutExpired:
                    ended = "still running 30 s after the stop"
                left = [pid for pid in pids if running(pid)]
                self.assertEqual(ended, status)
                # Nothing the script started outlives it.
                self.assertEqual(left, [])
                errors.seek(0)
                self.assertIn(said, errors.read())
                self.assertFalse(os.path.exists(services.run_folder))


if __name__ == "__main__":
    unittest.main()

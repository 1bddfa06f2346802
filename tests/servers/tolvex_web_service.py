#!/usr/bin/env python3
"""A loopback stand-in for the online game service's web requests, written from the client's wire format.

Requests arrive by GET (query) or POST (form body) with the field "b": the request text packed 6 bits to a
character, least significant bit first, in the alphabet below (the client's SSEncDec_Alphabet). The text is
'<kind>|<number>|<key>|<value>|...|'; values are percent-escaped by the client ('%' as %25, '|' as %7C) and
decoded here. Replies are '<kind>|<number>|r|s|<payload>' or '<kind>|<number>|r|e|<code>|...'.

Functions are plain Python callables registered with @function(number[, kind][, path]); each gets the service and the
decoded request and returns the payload text, or raises ServiceError(code, extra). Modules named
tolvex_fn_*.py beside this file are imported at start, so later services add their functions there.

The service listens on 127.0.0.1 (port 0 picks a free one) and prints "port N". It then reads commands on
standard input, one a line, and answers each with its output lines and "ok":
  delivery framing=length|chunked|close chunk=N drip=N drip_ms=N delay_ms=N fault=none|cut|silent
           length_header=Content-Length      how the following replies are sent
  set KEY VALUE       a configuration pair (function 1); no VALUE removes the key
  reply N TEXT        reply body for function N sent as it stands; no TEXT restores the function
  requests            the decoded requests so far, one JSON object a line ("req {...}"): the last 10,000 of
                      them (--record N keeps N, 0 none)
  clear               forgets the recorded requests
  quit
Run by hand: tolvex_web_service.py --port 8080, then point the game at it (TESSIM_ONLINE_HOST=127.0.0.1:8080).

With --world FILE (WebService(world=...)) what the players make (accounts, friends, mail, scores, ...) is kept
in that JSON file, written after every request that changed it, and found again by the next start; login
sessions are not kept. A file that cannot be read, or any of whose parts is not as the service writes it (a
value beyond what the service makes counts: a user number over 2^31-1, a count over 2^63-1, a text longer
than a request, a password hash of more than MAX_ROUNDS rounds), is put aside as FILE.damaged-<time> and the
service starts afresh. One service at a time writes a world file: it holds the lock of .FILE.lock beside it for
its life, and a second one on the same file is refused (exit status 1). A symbolic link to a world file is that
file: it is locked and written where the link leads. The temporary files of a write of this file cut short
(.world-FILE-XXXXXXXX) are cleared at the next start.
"""
import argparse
import collections
import fcntl
import glob
import importlib
import json
import os
import re
import socket
import socketserver
import sys
import tempfile
import threading
import time
import urllib.parse

ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
_INDEX = {c: i for i, c in enumerate(ALPHABET)}


def pack(data: bytes) -> str:
    """The client's packing: LSB-first bit stream, 6 bits a character, one extra zero character when the bits
    end on a character boundary."""
    out = []
    bits = len(data) * 8
    for bit in range(0, bits, 6):
        value = 0
        for b in range(6):
            if bit + b < bits and data[(bit + b) // 8] & (1 << ((bit + b) % 8)):
                value |= 1 << b
        out.append(ALPHABET[value])
    if data and len(data) % 3 == 0:
        out.append(ALPHABET[0])
    return "".join(out)


def unpack(text: str) -> bytes:
    count = len(text) * 6 // 8
    out = bytearray(count)
    for k, c in enumerate(text):
        if c not in _INDEX:
            raise ValueError("character %r is not in the packing alphabet" % c)
        value = _INDEX[c]
        for b in range(6):
            bit = k * 6 + b
            if bit // 8 >= count:
                break
            if value & (1 << b):
                out[bit // 8] |= 1 << (bit % 8)
    return bytes(out)


class ServiceError(Exception):
    """An error reply: 'e|<code>|<extra>'."""

    def __init__(self, code, extra=""):
        super().__init__(code)
        self.code = code
        self.extra = extra


FUNCTIONS = {}
# The largest request body taken (the largest the clients send is a player's photo, packed: one of several
# hundred kilobytes fits); a larger one is refused before it is read.
MAX_BODY = 1 << 20
# The largest count the world file keeps (a score, a message's number): what a signed 64-bit number holds.
MAX_COUNT = (1 << 63) - 1
# The longest text the world file keeps: no request brings a longer value.
MAX_TEXT = MAX_BODY
# How many of the last requests are kept for the "requests" command, by default.
RECORD_LIMIT = 10000


def function(number, kind="f", path=None):
    """path: the function answers only requests to that script (another client's endpoint); None: any."""

    def register(handler):
        FUNCTIONS[(kind, number) if path is None else (kind, number, path)] = handler
        return handler

    return register


class Request:
    def __init__(self, method, path, version, text):
        self.method = method
        self.path = path
        self.version = version
        self.text = text
        tokens = text.split("|")
        if tokens and tokens[-1] == "":
            tokens.pop()
        self.tokens = [urllib.parse.unquote(t) for t in tokens]
        self.kind = self.tokens[0] if self.tokens else ""
        try:
            self.number = int(self.tokens[1]) if len(self.tokens) > 1 else -1
        except ValueError:
            self.number = -1
        self.fields = {}
        pairs = self.tokens[2:]
        for i in range(0, len(pairs) - 1, 2):
            # The first value of a key counts, as the service reads its request once from the start.
            self.fields.setdefault(pairs[i], pairs[i + 1])

    def get(self, key, default=""):
        return self.fields.get(key, default)

    def as_json(self):
        return {"method": self.method, "path": self.path, "v": self.version, "kind": self.kind,
                "number": self.number, "fields": self.fields, "tokens": self.tokens, "text": self.text}


@function(1)
def get_server_config(service, request):
    if not request.get("i") or not request.get("v"):
        raise ServiceError(12)
    with service.lock:
        pairs = list(service.config.items())
    return "".join("%s|%s|" % (k, v) for k, v in pairs)


# What the world file keeps besides the service's state, from the function modules: name -> (save, load),
# save(service) giving a JSON value and load(service, value) taking it back (raising ValueError, before it
# changes anything, when the value is not one that save gives).
WORLD_PARTS = {}
# The parts of the service's state that the world file keeps, from the function modules that write them:
# key -> shape (below). A file whose state has another key, or a value not of its shape, is not taken.
WORLD_STATE = {}
# State that lives only as long as the service: login sessions and what they set.
PASSING_STATE = ("sessions", "lobby_port", "user_state")


# Shapes of the world's values as the world file gives them back (tuples come back as lists): each is
# called with a value and where it is, and raises ValueError when the value is not of the shape.
def _not(where, what):
    raise ValueError("%s is not %s" % (where, what))


def text(value, where):
    if not isinstance(value, str) or len(value) > MAX_TEXT:
        _not(where, "a text of at most %d characters" % MAX_TEXT)


def count(value, where):
    if type(value) is not int or not 0 <= value <= MAX_COUNT:
        _not(where, "a count up to %d" % MAX_COUNT)


def one_of(*values):
    def check(value, where):
        if not any(type(value) is type(v) and value == v for v in values):
            _not(where, "one of %s" % ", ".join(json.dumps(v) for v in values))

    return check


def list_of(shape):
    def check(value, where):
        if not isinstance(value, list):
            _not(where, "a list")
        for i, item in enumerate(value):
            shape(item, "%s[%d]" % (where, i))

    return check


def table_of(shape):
    """A JSON object (its keys are texts) whose every value is of the shape."""

    def check(value, where):
        if not isinstance(value, dict):
            _not(where, "a table")
        for key, item in value.items():
            shape(item, "%s.%s" % (where, key))

    return check


def row(*shapes):
    """A list of as many values as shapes, each of its own."""

    def check(value, where):
        if not isinstance(value, list) or len(value) != len(shapes):
            _not(where, "a list of %d" % len(shapes))
        for i, (shape, item) in enumerate(zip(shapes, value)):
            shape(item, "%s[%d]" % (where, i))

    return check


def record(fields, optional=None):
    """A JSON object with these keys (and perhaps the optional ones), each value of its shape."""
    optional = optional or {}

    def check(value, where):
        if not isinstance(value, dict):
            _not(where, "a table")
        missing = [k for k in fields if k not in value]
        extra = [k for k in value if k not in fields and k not in optional]
        if missing or extra:
            _not(where, "a record of %s" % ", ".join(fields))
        for key, item in value.items():
            (fields.get(key) or optional[key])(item, "%s.%s" % (where, key))

    return check


class Delivery:
    def __init__(self):
        self.framing = "length"
        self.chunk = 16
        self.drip = 0
        self.drip_ms = 1
        self.delay_ms = 0
        self.fault = "none"
        self.length_header = "Content-Length"

    def update(self, words):
        for word in words:
            key, _, value = word.partition("=")
            if key in ("framing", "fault", "length_header"):
                setattr(self, key, value)
            elif key in ("chunk", "drip", "drip_ms", "delay_ms"):
                setattr(self, key, int(value))
            else:
                raise ValueError("unknown delivery setting " + key)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        service = self.server.service
        conn = self.request
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn.settimeout(10)
        try:
            method, target, headers, body = read_http_request(conn)
        except Refused as e:
            try:
                conn.sendall(("HTTP/1.1 %s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                              % e.status).encode("latin-1"))
                conn.shutdown(socket.SHUT_WR)
            except OSError:
                pass
            return
        except (OSError, ValueError):
            return
        with service.lock:
            delivery = vars(service.delivery).copy()
        if delivery["fault"] == "silent":
            # Holds the connection without a word until the client gives up or the service stops.
            conn.settimeout(0.05)
            while not service.stopping.is_set():
                try:
                    if conn.recv(1024) == b"":
                        return
                except socket.timeout:
                    continue
                except OSError:
                    return
            return
        body_text = service.answer(method, target, body)
        if delivery["delay_ms"]:
            time.sleep(delivery["delay_ms"] / 1000.0)
        send_reply(conn, body_text.encode("latin-1"), delivery)


class Refused(ValueError):
    """A request answered with an HTTP error status (e.g. "413 Payload Too Large") and not read further."""

    def __init__(self, status):
        super().__init__(status)
        self.status = status


def read_http_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            raise ValueError("closed before the header")
        data += piece
        if len(data) > 65536:
            raise Refused("431 Request Header Fields Too Large")
    head, _, rest = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    method, target, _ = lines[0].split(" ", 2)
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = headers.get("content-length", "0")
    if not re.fullmatch("[0-9]+", length):
        raise Refused("400 Bad Request")
    if len(length) > len(str(MAX_BODY)) or int(length) > MAX_BODY:
        raise Refused("413 Payload Too Large")
    length = int(length)
    while len(rest) < length:
        piece = conn.recv(4096)
        if not piece:
            break
        rest += piece
    return method, target, headers, rest[:length]


def send_reply(conn, body, d):
    head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
    if d["framing"] == "length":
        head += "%s: %d\r\n" % (d["length_header"], len(body))
        payload = body
        if d["fault"] == "cut":
            payload = body[: len(body) // 2]
    elif d["framing"] == "chunked":
        head += "Transfer-Encoding: chunked\r\n"
        size = max(1, d["chunk"])
        pieces = [body[i:i + size] for i in range(0, len(body), size)]
        payload = b"".join(b"%x\r\n%s\r\n" % (len(p), p) for p in pieces) + b"0\r\n\r\n"
        if d["fault"] == "cut":
            payload = payload[: len(payload) // 2]
    else:
        head += "Connection: close\r\n"
        payload = body
        if d["fault"] == "cut":
            payload = body[: len(body) // 2]
    data = (head + "\r\n").encode("latin-1") + payload
    try:
        if d["drip"] > 0:
            for i in range(0, len(data), d["drip"]):
                conn.sendall(data[i:i + d["drip"]])
                time.sleep(d["drip_ms"] / 1000.0)
        else:
            conn.sendall(data)
        conn.shutdown(socket.SHUT_WR)
    except OSError:
        pass


class WebService:
    def __init__(self, port=0, world=None, record=RECORD_LIMIT):
        """record: how many of the last requests are kept for the "requests" command (0: none, as a run of
        the services for players asks for none)."""
        self.lock = threading.Lock()
        self.delivery = Delivery()
        self.requests = collections.deque(maxlen=record)
        self.canned = {}
        self.state = {}
        self.stopping = threading.Event()
        # A link names the file it leads to: that file is locked, and written in place of the link.
        self.world = os.path.realpath(world) if world else world
        # With a world file, one request at a time changes the world, so that every write is whole.
        self.world_lock = threading.RLock()
        self.world_text = None
        self.held = None
        if world:
            self.hold_world()
            self.clear_temporaries()
            self.load_world()
        socketserver.ThreadingTCPServer.allow_reuse_address = True
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.server.service = self
        self.port = self.server.server_address[1]
        self.config = {
            "PyrellURL": "http://127.0.0.1:%d/ope/Pyrell.php" % self.port,
            "type": "1",
            "ZPPHPVerNo": "1.0",
            "ChatServer": "127.0.0.1",
            "ChatDomain": "chat.loopback",
            "ChatRoomDomain": "rooms.loopback",
            "configured": "1",
        }

    def close(self):
        """Closes the listening socket and lets the world file go."""
        self.server.server_close()
        if self.held is not None:
            self.held.close()
            self.held = None

    def hold_world(self):
        """Takes the world file's lock (.FILE.lock beside it, kept once made) until close() or the end of the
        process: another service writing the same file would write over this one's accounts, and this one
        over its."""
        folder, name = os.path.split(os.path.abspath(self.world))
        try:
            held = os.fdopen(os.open(os.path.join(folder, "." + name + ".lock"), os.O_RDWR | os.O_CREAT, 0o600))
        except OSError as e:
            raise SystemExit("the world file %s cannot be locked: %s" % (self.world, e))
        try:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            held.close()
            raise SystemExit("the world file %s is in use by another web service (a run of the online services "
                             "or tolvex_web_service.py --world): stop that one first, or name another file"
                             % self.world)
        except OSError as e:
            held.close()
            raise SystemExit("the world file %s cannot be locked: %s" % (self.world, e))
        self.held = held

    def temporary_prefix(self):
        return ".world-%s-" % os.path.basename(self.world)

    def clear_temporaries(self):
        """Removes what writes cut short left beside the world file (the lock is held: no write of this file
        is under way): its own temporary files only, as other world files in the folder have services of
        their own."""
        folder = os.path.dirname(os.path.abspath(self.world))
        leftover = re.compile(r"%s[a-z0-9_]{8}" % re.escape(self.temporary_prefix()))
        for name in os.listdir(folder):
            if leftover.fullmatch(name):
                try:
                    os.unlink(os.path.join(folder, name))
                except OSError as e:
                    print("the temporary file %s cannot be removed: %s" % (name, e), file=sys.stderr, flush=True)

    def load_world(self):
        try:
            with open(self.world, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return
        except OSError as e:
            raise SystemExit("the world file %s cannot be read: %s" % (self.world, e))
        try:
            world = json.loads(data.decode("utf-8"))
            if not isinstance(world, dict) or not isinstance(world.get("state", {}), dict):
                raise ValueError("not a world")
            # All of the state is checked before any part is taken, so that nothing of a damaged file stays.
            state = world.get("state", {})
            for key, value in state.items():
                if key not in WORLD_STATE:
                    raise ValueError("state.%s is not a part of the world" % key)
                WORLD_STATE[key](value, "state." + key)
            for name, (_, load) in WORLD_PARTS.items():
                if name in world:
                    load(self, world[name])
            self.state.update(state)
        # json's errors (a nesting too deep for the reader among them), a wrong encoding and the parts' refusals
        except (ValueError, RecursionError) as e:
            aside = "%s.damaged-%d" % (self.world, int(time.time() * 1000))
            os.replace(self.world, aside)
            print("the world file %s is damaged (%s); it was put aside as %s and the service starts afresh"
                  % (self.world, e, aside), file=sys.stderr, flush=True)
            return
        self.world_text = self.world_as_text()

    def world_as_text(self):
        world = {name: save(self) for name, (save, _) in WORLD_PARTS.items()}
        world["state"] = {k: v for k, v in self.state.items() if k not in PASSING_STATE}
        return json.dumps(world, sort_keys=True, indent=1)

    def save_world(self):
        """Writes the world when it changed: a new file beside the old, then put in its place."""
        text = self.world_as_text()
        if text == self.world_text:
            return
        folder = os.path.dirname(os.path.abspath(self.world))
        fd, temporary = tempfile.mkstemp(prefix=self.temporary_prefix(), dir=folder)
        try:
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(text)
                f.flush()
                os.fsync(f.fileno())
            os.chmod(temporary, 0o600)
            os.replace(temporary, self.world)
        except OSError:
            os.unlink(temporary)
            raise
        self.world_text = text

    def answer(self, method, target, body):
        parts = urllib.parse.urlsplit(target)
        form = parts.query if method == "GET" else body.decode("latin-1")
        fields = urllib.parse.parse_qs(form, keep_blank_values=True)
        packed = fields.get("b", [""])[0]
        version = fields.get("v", [""])[0]
        try:
            text = unpack(packed).decode("latin-1")
        except ValueError:
            return "x|0|r|e|1|"
        request = Request(method, parts.path, version, text)
        with self.lock:
            self.requests.append(request.as_json())
            canned = self.canned.get(request.number)
        if canned is not None:
            return canned
        handler = FUNCTIONS.get((request.kind, request.number, parts.path)) or FUNCTIONS.get(
            (request.kind, request.number))
        head = "%s|%d|r|" % (request.kind or "f", request.number)
        if handler is None:
            return head + "e|2|"
        if not self.world:
            return self.call(handler, request, head)
        with self.world_lock:
            reply = self.call(handler, request, head)
            try:
                self.save_world()
            except OSError as e:
                print("the world file %s cannot be written: %s" % (self.world, e), file=sys.stderr, flush=True)
            return reply

    def call(self, handler, request, head):
        try:
            return head + "s|" + handler(self, request)
        except ServiceError as e:
            return head + "e|%d|%s" % (e.code, e.extra)

    def control(self, line):
        words = line.split(" ")
        cmd = words[0]
        out = []
        with self.lock:
            if cmd == "delivery":
                self.delivery.update(words[1:])
            elif cmd == "set":
                if len(words) > 2:
                    self.config[words[1]] = " ".join(words[2:])
                else:
                    self.config.pop(words[1], None)
            elif cmd == "reply":
                number = int(words[1])
                if len(words) > 2:
                    self.canned[number] = " ".join(words[2:])
                else:
                    self.canned.pop(number, None)
            elif cmd == "requests":
                out = ["req " + json.dumps(r, sort_keys=True) for r in self.requests]
            elif cmd == "clear":
                self.requests.clear()
            elif cmd:
                out = ["error unknown command " + cmd]
        return out

    def run(self, commands):
        thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
        thread.start()
        print("port %d" % self.port, flush=True)
        for line in commands:
            line = line.rstrip("\n")
            if line == "quit":
                break
            try:
                out = self.control(line)
            except (ValueError, IndexError) as e:
                out = ["error " + str(e)]
            for o in out:
                print(o)
            print("ok", flush=True)
        self.stopping.set()
        self.server.shutdown()
        self.close()


def load_function_modules():
    # Plug-ins import this module by name; as a script it is __main__, so make both names one module.
    sys.modules.setdefault("tolvex_web_service", sys.modules[__name__])
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    for path in sorted(glob.glob(os.path.join(here, "tolvex_fn_*.py"))):
        importlib.import_module(os.path.splitext(os.path.basename(path))[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--world", help="keep what the players make in this file, across starts")
    parser.add_argument("--record", type=int, default=RECORD_LIMIT,
                        help="how many of the last requests the \"requests\" command lists (0: none)")
    args = parser.parse_args()
    load_function_modules()
    WebService(args.port, args.world, max(0, args.record)).run(sys.stdin)


if __name__ == "__main__":
    main()

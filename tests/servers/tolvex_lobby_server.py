#!/usr/bin/env python3
"""A loopback stand-in for the online game service's lobby server, written from the client's wire format.

Packets both ways: a 2-byte big-endian length L (the bytes after it), the bytes 01 02, a big-endian int32
type, then the fields: int16 and int32 big-endian, strings and blobs as an int16 length and the bytes. Every
request is answered with the type one above it; replies but 2 and 4 begin with an int32 result code.

The server keeps a small world: lobbies made by create (11), joined by join (15), listed by 96 and 97. It
listens on 127.0.0.1 (port 0 picks a free one), prints "port N", then reads commands on standard input, one a
line, and answers each with its output lines and "ok":
  result TYPE CODE     the next reply to request TYPE carries the result CODE (an error) and nothing else
  silent on|off        read requests but answer none
  push TYPE [HEX]      sends push TYPE to every client, with the fields in HEX or the type's sample fields
  raw HEX              sends these bytes as they stand (garbage, a bad length)
  cut                  closes every client connection
  await N [MS]         waits until N requests have arrived in all (default 3000 ms); prints "count C"
  requests             the requests so far, one a line: "req TYPE HEX" (HEX: the whole packet, length first)
  clear                forgets the recorded requests
  match-server HOST:PORT  the match server that launched games are sent to (as --match-server)
  idle-limit SECONDS   closes a connection silent this long (default 30: three of the game's keep-alives)
  quit
  user UID NAME        the lobby login of user id UID shows the player as NAME
Players log in to the lobby with their user id at the service; the lobby shows them by their user names: those
of the `user` command, else those of the web service's accounts as they are at the login (run in one process
with the web service, as online_services.py does, the accounts registered in the community and those kept from
earlier runs are among them). Tied to a web service (online_services.py does so), the lobby login of a user id
that has no login session there is refused (50), and so is every request but a keep-alive before a lobby login.
The lobby login carries the game id, the user id and the rejoin flag, no secret of the session: the web service
itself knows its players by user id alone, so whoever knows the user id of a logged-in player can log in as him
while his session lasts. A lobby run on its own (the tests', by hand) takes any user id.
A request that cannot be taken or fails is answered with error 40 and the connection goes on. Room names longer
than 63 bytes and descriptions longer than 255 are refused (40); a room list holds as many rooms as one packet of
the game takes (4,096 bytes). The record of requests keeps the newest 20,000 (4 MB at most).
A player is in a lobby with status 2 until a new status (39) is set.
A player who joins a lobby is announced to the players already in it (push 17), and a player's new status
(39) to the others (push 41). A room search by name (97) lists that player's rooms only. Only the host of a
waiting lobby launches it (42; others are refused with 16416). With a match server set, a launch is answered and
then the lobby's other players hear that the game starts (push 44), and every player of the lobby gets the match
server's address (push 50). Given a list of match servers (as online_services.py does), each launched lobby plays
on one that is free: the lobby asks each match server (tessim_match_server answers "status" on the TCP port of its
UDP port's number) whether it plays a room, and one given a room is held until it has opened a room since and is
free again (or 60 s passed and the room never came). A match server that answered before and does not now (stopped
a while, or its status port crowded) counts as busy. When every one is busy the host's launch is refused (16416)
and his room waits, and he may launch again. A match server that never answered the question is given every
room, as told.
A player is in one lobby at a time: he leaves it by a leave (19), by creating or joining another, or when his
connection ends. While the lobby waits for its game the players who stay hear who left (push 21); a lobby
whose host left, or that nobody is left in, is closed. A lobby whose game was launched is no longer listed
nor joined: its match runs on the match server. A join of a lobby that is closed, started or full is refused
(16430, 16399, 16398), as the game expects of a room that went away between its list and its join.
Run by hand: tolvex_lobby_server.py --port 9000, and give the game socket://127.0.0.1:9000 as the lobby.
"""
import argparse
import collections
import socket
import socketserver
import struct
import sys
import threading
import time

from tolvex_fn_account import ACCOUNTS

# Refusals of a join: the lobby is full, its game has started, it is closed (or never was).
JOIN_FULL, JOIN_STARTED, JOIN_GONE = 16398, 16399, 16430
# A launch refused: the player is not the host of a waiting room, or no match server is free. The game takes it
# as a refused start and lets its host launch again.
LAUNCH_REFUSED = 16416
# A request the lobby cannot take (malformed, too long, or one that failed): the game shows it as a lost lobby
# and goes back to its login.
REQUEST_REFUSED = 40
# A lobby login of a user id that has no login session at the web service (the web service's own code for it).
NOT_LOGGED_IN = 50
# The game drops a lobby connection whose packet (after its length) is longer than this.
GAME_PACKET_LIMIT = 4096
# A room name is a user name (the game keeps 63 bytes of it); a description is the host's name and a few
# fields. Longer ones are refused, so that a room list reply always has room for many rooms.
ROOM_NAME_LIMIT = 63
ROOM_DESCRIPTION_LIMIT = 255
# The game sends a keep-alive after 10 s without sending anything; a connection silent three times as long has
# gone (a game that hangs, or a client that is not a game).
IDLE_LIMIT = 30.0
# The record of requests the tests read: the newest ones, this many at most and this many bytes in all.
RECORD_LIMIT = (20000, 4 * 1024 * 1024)


def account_name(uid):
    """The user name of the web service's account with user id UID (bytes), as the accounts are now; None for
    an id the service does not know."""
    wanted = uid.decode("latin-1")
    for name, account in list(ACCOUNTS.items()):
        if account[1] == wanted:
            try:
                return name.encode("latin-1")
            except UnicodeEncodeError:
                return name.encode("utf-8")
    return None


def s16(text):
    data = text.encode("latin-1") if isinstance(text, str) else bytes(text)
    return struct.pack(">H", len(data)) + data


def packet(kind, fields=b""):
    body = b"\x01\x02" + struct.pack(">i", kind) + fields
    return struct.pack(">H", len(body)) + body


def tell(pushes):
    """Sends (client, packet) pairs."""
    for client, data in pushes:
        client.send(data)


def player(name, tag, status, parameter):
    return s16(name) + s16(tag) + bytes([status]) + s16(parameter)


SAMPLE_PUSHES = {
    17: player("bob", "BOB", 1, "2"),
    18: player("carol", "CAR", 0, "3"),
    21: s16("lobby") + s16("bob"),
    32: s16("lobby") + s16("carol"),
    35: b"",
    38: s16("bob") + s16("") + s16("7"),
    41: s16("bob") + s16("") + bytes([2]),
    44: b"",
    47: player("dave", "DAV", 1, "4"),
    50: s16("127.0.0.1") + struct.pack(">hhi", 0, 31020, 0),
    80: b"",
}


# A match server given a room that has not opened it this long after is free again: the room's players gave
# up on it (the game's connect screen gives up after 40 s).
MATCH_GRACE = 60.0


def ask_match_server(address, timeout=3.0):
    """What the match server at ADDRESS says of itself on the TCP port of its UDP port's number: (busy, rooms
    it opened so far); None when nothing there answers so (it is not one of ours)."""
    data = b""
    try:
        with socket.create_connection(address, timeout=timeout) as c:
            c.sendall(b"status\n")
            while not data.endswith(b"ok\n") and len(data) < 4096:
                piece = c.recv(4096)
                if not piece:
                    break
                data += piece
    except OSError:
        return None
    for line in data.decode("latin-1").splitlines():
        words = line.split()
        if len(words) == 2 and words[0] in ("free", "busy") and words[1].isdigit():
            return words[0] == "busy", int(words[1])
    return None


def choose_match_server(server):
    """The match server for a room whose game is launched, None when every one is busy (the server's
    match_lock held, not its lock: the match servers are asked over the network). A match server plays one
    room at a time, and says whether it plays one now: a room goes to one that is free and whose last room
    given out has been played there (or never came), the one given out longest ago first. One that answered
    before and does not now (stopped a while on a loaded machine, or its status port crowded) may well play a
    room: it counts as busy. A match server that never answered the question (one the lobby was pointed at by
    hand, say) gets every room, as told."""
    servers = server.match_server if isinstance(server.match_server, list) else [server.match_server]
    held = server.__dict__.setdefault("match_held", {})  # address -> (when given out, its rooms then)
    order = server.__dict__.setdefault("match_order", [])  # addresses, the one given out longest ago first
    answered = server.__dict__.setdefault("match_answered", set())  # addresses that ever answered
    # One never given out has been free longest.
    order[:0] = [a for a in servers if a not in order]
    ask = getattr(server, "ask_match", ask_match_server)
    now = getattr(server, "clock", time.monotonic)()
    for address in [a for a in order if a in servers]:
        status = ask(address)
        if status is None and address in answered:
            continue
        if status is not None:
            answered.add(address)
            busy, rooms = status
            given = held.get(address)
            if busy or (given and rooms <= given[1] and now - given[0] < MATCH_GRACE):
                continue
            held[address] = (now, rooms)
        order.remove(address)
        order.append(address)
        return address
    return None


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise ValueError("short packet")
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def byte(self):
        return self.take(1)[0]

    def i16(self):
        return struct.unpack(">h", self.take(2))[0]

    def i32(self):
        return struct.unpack(">i", self.take(4))[0]

    def text(self):
        return self.take(self.i16())


class Client:
    def __init__(self, server, conn):
        self.server = server
        self.conn = conn
        self.name = b""
        self.tag = b""
        # In a lobby: 2 on entering, then what the player sets (3: ready).
        self.status = 0
        self.lobby = None
        self.send_lock = threading.Lock()
        self.after_reply = None
        self.logged_in = False

    def has_web_session(self, uid):
        """Whether the user id has a login session at the web service the lobby is tied to (the game logs in to
        the lobby with the user id its web login gave it; the lobby login carries nothing else to check).
        Without a web service (a lobby run on its own for the tests) every login is taken."""
        web = getattr(self.server, "web_service", None)
        if web is None:
            return True
        with web.lock:
            return uid.decode("latin-1") in web.state.get("sessions", {})

    def send(self, data):
        with self.send_lock:
            try:
                self.conn.sendall(data)
            except OSError:
                pass

    def take_match_server(self, lobby):
        """Gives the lobby a match server, its match is under way: the lobby is over as a room to list and
        join. Its address, None when every match server is busy."""
        with self.server.match_lock:
            address = choose_match_server(self.server)
        if address is not None:
            with self.server.lock:
                lobby["started"] = True
                lobby["match"] = address
        return address

    def launched(self):
        """After the launch's reply: the room's players hear where their match is played."""
        with self.server.lock:
            lobby = self.lobby
            address = lobby.get("match") if lobby else None
            match_server = self.server.match_server
        if lobby is None or not (address or match_server):
            return
        if address is None:
            address = self.take_match_server(lobby)
            if address is None:
                return
        with self.server.lock:
            players = list(lobby["players"])
        host, port = address
        for p in players:
            if p is not self:
                p.send(packet(44))
        for p in players:
            p.send(packet(50, s16(host) + struct.pack(">hHi", 0, port, 0)))

    def me(self):
        return player(self.name, self.tag, self.status, b"1")

    def leave(self):
        """Takes the player out of his lobby (a leave, or his connection ended)."""
        with self.server.lock:
            told = self.leave_locked()
        tell(told)

    def leave_locked(self):
        """Takes the player out of his lobby (the server's lock held); the pushes to send once it is let go, as
        (client, packet) pairs. A waiting lobby's players hear who left; a lobby that lost its host, or every
        player, is closed, and the players left in it are in no lobby any more."""
        lobby, self.lobby = self.lobby, None
        if lobby is None:
            return []
        lobby["players"] = [p for p in lobby["players"] if p is not self]
        told = []
        if not lobby["started"]:
            told = [(p, packet(21, s16(lobby["name"]) + s16(self.name))) for p in lobby["players"]]
        if lobby["host"] is self or not lobby["players"]:
            for p in lobby["players"]:
                if p.lobby is lobby:
                    p.lobby = None
            lobby["players"] = []
            if lobby in self.server.lobbies:
                self.server.lobbies.remove(lobby)
        return told

    def answer(self, kind, r):
        """The reply fields of one request (after the result code where there is one)."""
        lobby_server = self.server
        if kind == 1:
            return b""
        if kind == 3:
            return b""
        if kind == 5:
            r.i32()
            user = r.text()
            r.byte()
            if not self.has_web_session(user):
                raise LookupError(NOT_LOGGED_IN)
            with self.server.lock:
                named = self.server.user_names.get(user)
            self.name = named or account_name(user) or user
            self.tag = user[:3].upper() + b"TAGGED"
            self.logged_in = True
            return s16("lobby-server") + s16(self.tag)
        if kind not in (1, 3, 9) and not self.logged_in:
            raise LookupError(NOT_LOGGED_IN)
        if kind == 9:
            return b""
        if kind == 11:
            name = r.text() if r.at < len(r.data) else b""
            r.byte(), r.byte()
            limit = r.i16()
            description = r.text()
            r.text()  # the password: kept by nobody here
            if len(name) > ROOM_NAME_LIMIT or len(description) > ROOM_DESCRIPTION_LIMIT:
                raise LookupError(REQUEST_REFUSED)
            with lobby_server.lock:
                told = self.leave_locked()
                lobby_server.next_id += 1
                lobby = {"id": lobby_server.next_id, "name": name, "limit": limit, "description": description,
                         "players": [self], "host": self, "started": False}
                lobby_server.lobbies.append(lobby)
                self.lobby = lobby
                self.status = 2
            tell(told)
            return struct.pack(">i", lobby["id"])
        if kind == 15:
            wanted = r.i32()
            told = []
            with lobby_server.lock:
                lobby = next((l for l in lobby_server.lobbies if l["id"] == wanted), None)
                refusal = (JOIN_GONE if lobby is None else JOIN_STARTED if lobby["started"] else
                           JOIN_FULL if 0 < lobby["limit"] <= len([p for p in lobby["players"] if p is not self])
                           else None)
                if refusal is None:
                    told = self.leave_locked()
                    # His own lobby, which his leaving closed.
                    if lobby not in lobby_server.lobbies:
                        refusal = JOIN_GONE
                if refusal is None:
                    others = list(lobby["players"])
                    lobby["players"].append(self)
                    self.lobby = lobby
                    self.status = 2
                    players = list(lobby["players"])
                    me = self.me()
            tell(told)
            if refusal is not None:
                raise LookupError(refusal)
            tell([(other, packet(17, me)) for other in others])
            return struct.pack(">i", len(players)) + b"".join(p.me() for p in players)
        if kind == 19:
            self.leave()
            return b""
        if kind == 36:
            return b""
        if kind == 39:
            status = r.byte()
            with lobby_server.lock:
                self.status = status
                others = [p for p in self.lobby["players"] if p is not self] if self.lobby else []
            for other in others:
                other.send(packet(41, s16(self.name) + s16("") + bytes([status])))
            return b""
        if kind == 42:
            with lobby_server.lock:
                lobby = self.lobby
                if lobby is None or lobby["host"] is not self or lobby["started"]:
                    raise LookupError(LAUNCH_REFUSED)
                match_server = lobby_server.match_server
            if match_server and self.take_match_server(lobby) is None:
                raise LookupError(LAUNCH_REFUSED)
            self.after_reply = self.launched
            return b""
        if kind == 45:
            return (s16("rejoined") + bytes([1, 2, 3]) + s16("") + bytes([0]) + s16("127.0.0.1:31020") +
                    struct.pack(">hhi", 0, 0, 1) + self.me())
        if kind in (96, 97):
            wanted = None
            if kind == 97:
                # The rooms of one player, by name.
                r.i32(), r.byte(), r.i32()
                wanted = r.text()
            with lobby_server.lock:
                lobbies = [l for l in lobby_server.lobbies if not l["started"] and (
                    wanted is None or l["name"] == wanted or any(p.name == wanted for p in l["players"]))]
                counts = {l["id"]: len(l["players"]) for l in lobbies}
            # As many rooms as the game takes in one packet (after 01 02, the type, the result and the count).
            room = GAME_PACKET_LIMIT - 14
            records = []
            for l in lobbies:
                record = (struct.pack(">i", l["id"]) + s16(l["name"]) + s16("") + bytes([0, 0, 0, 0]) +
                          struct.pack(">ii", counts[l["id"]], 0) + s16(l["description"]))
                if len(record) > room:
                    break
                room -= len(record)
                records.append(record)
            return struct.pack(">i", len(records)) + b"".join(records)
        raise KeyError(kind)

    def handle(self, data):
        kind = struct.unpack(">i", data[4:8])[0] if len(data) >= 8 else -1
        with self.server.lock:
            self.server.record(kind, data)
            silent = self.server.silent
            forced = self.server.results.pop(kind, None)
        if silent:
            return
        reply = kind + 1
        if forced is not None:
            self.send(packet(reply, struct.pack(">i", forced)))
            return
        try:
            fields = self.answer(kind, Reader(data[8:]))
        except KeyError:
            return
        except LookupError as e:
            self.send(packet(reply, struct.pack(">i", e.args[0])))
            return
        except ValueError:
            self.send(packet(reply, struct.pack(">i", REQUEST_REFUSED)))
            return
        except Exception as e:  # one request that fails ends neither the connection nor the lobby
            print("lobby: request %d failed: %r" % (kind, e), file=sys.stderr, flush=True)
            self.after_reply = None
            self.send(packet(reply, struct.pack(">i", REQUEST_REFUSED)))
            return
        if kind in (1, 3):
            self.send(packet(reply, fields))
        else:
            self.send(packet(reply, struct.pack(">i", 0) + fields))
        then, self.after_reply = self.after_reply, None
        if then:
            try:
                then()
            except Exception as e:
                print("lobby: after request %d: %r" % (kind, e), file=sys.stderr, flush=True)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        server = self.server.lobby
        conn = self.request
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        # A game sends at least its keep-alive; a connection silent for longer is closed.
        conn.settimeout(server.idle_limit)
        client = Client(server, conn)
        with server.lock:
            server.clients.append(client)
        try:
            buffer = b""
            while not server.stopping.is_set():
                try:
                    piece = conn.recv(8192)
                except OSError:
                    break
                if not piece:
                    break
                buffer += piece
                while len(buffer) >= 2:
                    length = struct.unpack(">H", buffer[:2])[0]
                    if len(buffer) < 2 + length:
                        break
                    whole, buffer = buffer[:2 + length], buffer[2 + length:]
                    client.handle(whole)
        finally:
            with server.lock:
                if client in server.clients:
                    server.clients.remove(client)
            client.leave()


class LobbyServer:
    def __init__(self, port=0, match_server=None, idle_limit=IDLE_LIMIT):
        self.match_server = match_server
        self.lock = threading.Lock()
        # Taken while the match servers are asked which of them is free, one launch at a time.
        self.match_lock = threading.Lock()
        # The time a match server given a room is held by (the tests' own clock in their place).
        self.clock = time.monotonic
        self.arrived = threading.Condition(self.lock)
        # The newest requests (kind, packet), what they weigh, and how many arrived since the last clear.
        self.requests = collections.deque()
        self.recorded_bytes = 0
        self.request_count = 0
        self.record_limit = RECORD_LIMIT
        self.idle_limit = idle_limit
        # The web service whose login sessions the lobby login must have (one run in the same process).
        self.web_service = None
        self.results = {}
        self.silent = False
        self.clients = []
        self.lobbies = []
        self.next_id = 1000
        # Names given by the `user` command, before the web service's accounts.
        self.user_names = {}
        self.stopping = threading.Event()
        socketserver.ThreadingTCPServer.allow_reuse_address = True
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.server.lobby = self
        self.port = self.server.server_address[1]

    def record(self, kind, data):
        """Keeps a request for the tests to read (the lock held): the newest, within the record's limits."""
        self.requests.append((kind, data))
        self.recorded_bytes += len(data)
        self.request_count += 1
        most, weight = self.record_limit
        while self.requests and (len(self.requests) > most or self.recorded_bytes > weight):
            self.recorded_bytes -= len(self.requests.popleft()[1])
        self.arrived.notify_all()

    def broadcast(self, data):
        with self.lock:
            clients = list(self.clients)
        for c in clients:
            c.send(data)
        return len(clients)

    def control(self, line):
        words = line.split()
        if not words:
            return []
        cmd = words[0]
        if cmd == "result":
            with self.lock:
                self.results[int(words[1])] = int(words[2])
        elif cmd == "silent":
            with self.lock:
                self.silent = words[1] == "on"
        elif cmd == "push":
            kind = int(words[1])
            fields = bytes.fromhex(words[2]) if len(words) > 2 else SAMPLE_PUSHES.get(kind, b"")
            return ["sent %d" % self.broadcast(packet(kind, fields))]
        elif cmd == "raw":
            return ["sent %d" % self.broadcast(bytes.fromhex("".join(words[1:])))]
        elif cmd == "cut":
            with self.lock:
                clients = list(self.clients)
            for c in clients:
                try:
                    c.conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                c.conn.close()
        elif cmd == "await":
            count = int(words[1])
            limit = time.monotonic() + (int(words[2]) if len(words) > 2 else 3000) / 1000.0
            with self.lock:
                while self.request_count < count and time.monotonic() < limit:
                    self.arrived.wait(max(0.0, limit - time.monotonic()))
                return ["count %d" % self.request_count]
        elif cmd == "requests":
            with self.lock:
                return ["req %d %s" % (k, d.hex()) for k, d in self.requests]
        elif cmd == "match-server":
            with self.lock:
                self.match_server = parse_host_port(words[1])
        elif cmd == "user":
            with self.lock:
                self.user_names[words[1].encode("latin-1")] = words[2].encode("latin-1")
        elif cmd == "idle-limit":
            with self.lock:
                self.idle_limit = float(words[1])
        elif cmd == "clear":
            with self.lock:
                self.requests.clear()
                self.recorded_bytes = 0
                self.request_count = 0
        else:
            return ["error unknown command " + cmd]
        return []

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
        self.server.server_close()


def parse_host_port(text):
    host, _, port = text.rpartition(":")
    port = int(port)
    if not host or not 0 < port < 65536:
        raise ValueError("HOST:PORT expected, not " + text)
    return host, port


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--match-server", type=parse_host_port, default=None, metavar="HOST:PORT")
    parser.add_argument("--idle-limit", type=float, default=IDLE_LIMIT, metavar="SECONDS",
                        help="close a connection silent this long (default %(default)s)")
    args = parser.parse_args()
    LobbyServer(args.port, args.match_server, args.idle_limit).run(sys.stdin)


if __name__ == "__main__":
    main()

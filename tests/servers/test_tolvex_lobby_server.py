#!/usr/bin/env python3
"""The loopback lobby server's own parts: its packets agree with the client's golden bytes, and its small world
of lobbies answers create, join and list as the client reads them."""
import os
import socket
import struct
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tolvex_lobby_server as srv  # noqa: E402


class PacketTest(unittest.TestCase):
    def test_golden_bytes_of_the_client(self):
        # The keep-alive and the lobby login of the client's tests.
        self.assertEqual(srv.packet(9).hex(), "0006010200000009")
        login = srv.packet(5, struct.pack(">i", 7) + srv.s16("ab") + b"\x00")
        self.assertEqual(login.hex(), "000f010200000005000000070002616200")

    def test_reader_refuses_short_fields(self):
        r = srv.Reader(b"\x00\x05ab")
        with self.assertRaises(ValueError):
            r.text()


class FakeServer:
    def __init__(self):
        self.lock = threading.Lock()
        self.lobbies = []
        self.next_id = 1000
        self.match_server = None
        self.user_names = {}
        self.match_lock = threading.Lock()
        # What each match server says of itself, (busy, rooms opened): none of them answers unless a test says.
        self.statuses = {}
        self.ask_match = self.statuses.get


class FakeConnection:
    def __init__(self):
        self.sent = b""

    def sendall(self, data):
        self.sent += data

    def pushes(self):
        out, data = [], self.sent
        while data:
            length = struct.unpack(">H", data[:2])[0]
            out.append((struct.unpack(">i", data[4:8])[0], data[8:2 + length]))
            data = data[2 + length:]
        return out


class WorldTest(unittest.TestCase):
    def setUp(self):
        self.world = FakeServer()
        self.a = srv.Client(self.world, FakeConnection())
        self.b = srv.Client(self.world, FakeConnection())
        self.a.answer(5, srv.Reader(struct.pack(">i", 1) + srv.s16("ann") + b"\x00"))
        self.b.answer(5, srv.Reader(struct.pack(">i", 2) + srv.s16("ben") + b"\x00"))

    def test_create_join_and_list(self):
        created = self.a.answer(11, srv.Reader(srv.s16("room") + b"\x01\x01" + struct.pack(">h", 4) +
                                               srv.s16("2/4") + srv.s16("pw") + b"\x00"))
        self.assertEqual(struct.unpack(">i", created)[0], 1001)
        joined = self.b.answer(15, srv.Reader(struct.pack(">i", 1001) + b"\x02" + srv.s16("")))
        self.assertEqual(struct.unpack(">i", joined[:4])[0], 2)
        self.assertIn(b"ann", joined)
        self.assertIn(b"ben", joined)
        listed = self.b.answer(96, srv.Reader(b""))
        self.assertEqual(struct.unpack(">ii", listed[:8]), (1, 1001))
        by_name = lambda name: self.b.answer(97, srv.Reader(struct.pack(">ibi", 0, 0, 0) + srv.s16(name)))
        self.assertEqual(struct.unpack(">ii", by_name("room")[:8]), (1, 1001))
        self.assertEqual(by_name("nobody"), struct.pack(">i", 0))
        with self.assertRaises(LookupError):
            self.b.answer(15, srv.Reader(struct.pack(">i", 5) + b"\x02" + srv.s16("")))

    def test_a_join_is_announced_and_a_launch_names_the_match_server(self):
        self.a.answer(11, srv.Reader(srv.s16("room") + b"\x01\x01" + struct.pack(">h", 2) + srv.s16("") +
                                     srv.s16("") + b"\x00"))
        self.b.answer(15, srv.Reader(struct.pack(">i", 1001) + b"\x02" + srv.s16("")))
        self.assertEqual(self.a.conn.pushes(), [(17, srv.player(b"ben", b"BENTAGGED", 2, b"1"))])
        self.assertEqual(self.b.conn.pushes(), [])
        self.b.answer(39, srv.Reader(b"\x03"))
        self.assertEqual(self.a.conn.pushes()[1:], [(41, srv.s16("ben") + srv.s16("") + b"\x03")])
        self.a.conn.sent = b""
        # Without a match server a launch is only answered.
        self.a.answer(42, srv.Reader(b""))
        self.a.launched()
        self.assertEqual(self.a.conn.pushes(), [])
        self.world.match_server = srv.parse_host_port("127.0.0.1:40000")
        self.a.launched()
        address = (50, srv.s16("127.0.0.1") + struct.pack(">hHi", 0, 40000, 0))
        self.assertEqual(self.a.conn.pushes(), [address])
        self.assertEqual(self.b.conn.pushes(), [(44, b""), address])
        with self.assertRaises(ValueError):
            srv.parse_host_port("127.0.0.1:70000")

    def test_players_show_by_user_name_with_their_own_status(self):
        # Logged in to the lobby by user id, as the game does; an id the service does not know shows as it is.
        alice = srv.Client(self.world, FakeConnection())
        alice.answer(5, srv.Reader(struct.pack(">i", 1234) + srv.s16("77") + b"\x00"))
        self.world.user_names[b"90"] = b"zed"
        for uid, name in ((b"78", b"bob"), (b"90", b"zed"), (b"91", b"91")):
            c = srv.Client(self.world, FakeConnection())
            c.answer(5, srv.Reader(struct.pack(">i", 1234) + srv.s16(uid) + b"\x00"))
            self.assertEqual(c.name, name)
        bob = srv.Client(self.world, FakeConnection())
        bob.answer(5, srv.Reader(struct.pack(">i", 1234) + srv.s16("78") + b"\x00"))
        alice.answer(11, srv.Reader(srv.s16("alice") + b"\x01\x01" + struct.pack(">h", 2) + srv.s16("") +
                                    srv.s16("") + b"\x00"))
        alice.answer(39, srv.Reader(b"\x03"))
        joined = bob.answer(15, srv.Reader(struct.pack(">i", 1001) + b"\x02" + srv.s16("")))
        # The host is ready, the guest who just came in is not.
        self.assertEqual(joined, struct.pack(">i", 2) + srv.player(b"alice", b"77TAGGED", 3, b"1") +
                         srv.player(b"bob", b"78TAGGED", 2, b"1"))
        self.assertEqual(alice.conn.pushes(), [(17, srv.player(b"bob", b"78TAGGED", 2, b"1"))])
        bob.answer(39, srv.Reader(b"\x03"))
        self.assertEqual(alice.conn.pushes()[1:], [(41, srv.s16("bob") + srv.s16("") + b"\x03")])

    def test_a_name_comes_from_the_accounts_as_they_are_at_the_login(self):
        # An account the web service made after this module was loaded (registered in the community, or kept
        # from an earlier run and loaded with the world) shows by its name; the `user` command's names come
        # first; an id nobody knows shows as it is.
        srv.ACCOUNTS["dana"] = ("hash", "102")
        self.addCleanup(srv.ACCOUNTS.pop, "dana")
        self.world.user_names[b"103"] = b"erin"
        for uid, name in ((b"102", b"dana"), (b"103", b"erin"), (b"104", b"104")):
            c = srv.Client(self.world, FakeConnection())
            c.answer(5, srv.Reader(struct.pack(">i", 1234) + srv.s16(uid) + b"\x00"))
            self.assertEqual(c.name, name)

    def create(self, client, limit=4):
        reply = client.answer(11, srv.Reader(srv.s16(client.name) + b"\x01\x01" + struct.pack(">h", limit) +
                                             srv.s16("d") + srv.s16("") + b"\x00"))
        return struct.unpack(">i", reply)[0]

    def join(self, client, lobby_id):
        return client.answer(15, srv.Reader(struct.pack(">i", lobby_id) + b"\x02" + srv.s16("")))

    def listed(self, client):
        """(id, name, players) of every lobby the list shows."""
        r = srv.Reader(client.answer(96, srv.Reader(b"")))
        out = []
        for _ in range(r.i32()):
            lobby_id, name = r.i32(), r.text()
            r.text(), r.take(4)
            out.append((lobby_id, name, r.i32()))
            r.i32(), r.text()
        return out

    def test_a_player_who_leaves_is_gone_from_the_room_and_a_room_without_its_host_from_the_list(self):
        c = srv.Client(self.world, FakeConnection())
        c.answer(5, srv.Reader(struct.pack(">i", 3) + srv.s16("cid") + b"\x00"))
        ways = {
            "leave": lambda who: who.answer(19, srv.Reader(b"")),
            "create another room": self.create,
            "join another room": lambda who: self.join(who, self.create(c)),
            "connection ended": lambda who: who.leave(),
        }
        for way, leave in ways.items():
            with self.subTest(way=way):
                self.world.lobbies = []
                for p in (self.a, self.b, c):
                    p.lobby = None
                room = self.create(self.a)
                self.join(self.b, room)
                self.a.conn.sent = b""
                # The guest leaves: the host hears it, the room lists one player.
                leave(self.b)
                self.assertEqual(self.a.conn.pushes(), [(21, srv.s16(b"ann") + srv.s16(b"ben"))])
                self.assertIn((room, b"ann", 1), self.listed(self.b))
                # The guest is back; then the host leaves: the guest hears it and the room is gone.
                self.join(self.b, room)
                self.b.conn.sent = b""
                leave(self.a)
                self.assertEqual(self.b.conn.pushes(), [(21, srv.s16(b"ann") + srv.s16(b"ann"))])
                self.assertNotIn(room, [l[0] for l in self.listed(self.b)])
                self.assertIsNone(self.b.lobby)

    def test_a_launched_room_is_no_longer_listed_nor_joined_and_its_players_meet_again_elsewhere(self):
        self.world.match_server = srv.parse_host_port("127.0.0.1:40000")
        room = self.create(self.a)
        self.join(self.b, room)
        self.a.answer(42, srv.Reader(b""))
        self.a.launched()
        self.assertEqual(self.listed(self.a), [])
        c = srv.Client(self.world, FakeConnection())
        c.answer(5, srv.Reader(struct.pack(">i", 3) + srv.s16("cid") + b"\x00"))
        with self.assertRaises(LookupError) as refused:
            self.join(c, room)
        self.assertEqual(refused.exception.args[0], srv.JOIN_STARTED)
        # After the match the guest hosts a new room and the old host joins it: each is there once, and
        # nobody of the match hears of it as of a player leaving.
        self.a.conn.sent = self.b.conn.sent = b""
        second = self.create(self.b)
        joined = srv.Reader(self.join(self.a, second))
        names = []
        for _ in range(joined.i32()):
            names.append(joined.text())
            joined.text(), joined.byte(), joined.text()
        self.assertEqual(names, [b"ben", b"ann"])
        self.assertEqual(self.a.conn.pushes(), [])
        self.assertEqual(self.b.conn.pushes(), [(17, srv.player(b"ann", b"ANNTAGGED", 2, b"1"))])
        self.assertEqual(self.listed(c), [(second, b"ben", 2)])

    def test_rooms_launched_at_once_play_on_match_servers_of_their_own(self):
        # The services give the lobby a set of match servers, each of which says whether it plays a room and
        # how many it opened: a launched room gets one that is free and has played the last room given to it.
        servers = [srv.parse_host_port("127.0.0.1:%d" % p) for p in (40000, 40001, 40002)]
        self.world.match_server = servers[:2]
        self.world.statuses.update({a: (False, 0) for a in servers})
        c, d, e = (srv.Client(self.world, FakeConnection()) for _ in range(3))
        for uid, (client, name) in enumerate(((c, "cid"), (d, "dan"), (e, "eve")), 3):
            client.answer(5, srv.Reader(struct.pack(">i", uid) + srv.s16(name) + b"\x00"))

        launch = self.launch_room
        first = launch(self.a, self.b)
        # Given out, the first server's room has yet to arrive there: the second room goes elsewhere.
        second = launch(c, d)
        self.assertEqual(sorted([first, second]), servers[:2])
        # Both play; every server is busy: the next room's host is refused and his room waits.
        self.world.statuses.update({first: (True, 1), second: (True, 1)})
        f = srv.Client(self.world, FakeConnection())
        f.answer(5, srv.Reader(struct.pack(">i", 6) + srv.s16("fay") + b"\x00"))
        waiting = self.create(e)
        self.join(f, waiting)
        with self.assertRaises(LookupError) as refused:
            e.answer(42, srv.Reader(b""))
        self.assertEqual(refused.exception.args[0], srv.LAUNCH_REFUSED)
        self.assertIn(waiting, [l[0] for l in self.listed(e)])
        # The second room's match is over, its players gone, while the first still plays, its players in the
        # lobby or not: the waiting room plays where the second did.
        c.leave()
        d.leave()
        self.world.statuses[second] = (False, 1)
        e.conn.sent = f.conn.sent = b""
        e.answer(42, srv.Reader(b""))
        e.launched()
        told = [p for p in f.conn.pushes() if p[0] == 50]
        self.assertEqual(told, [(50, srv.s16(second[0]) + struct.pack(">hHi", 0, second[1], 0))])
        # A server whose match is over frees itself while the room's players stay in the lobby; a third
        # server joins the set.
        self.world.statuses[first] = (False, 1)
        self.world.match_server = servers
        self.assertEqual(launch(c, d), servers[2])
        self.assertEqual(launch(self.b, c), first)

    def player(self, uid):
        client = srv.Client(self.world, FakeConnection())
        client.answer(5, srv.Reader(struct.pack(">i", uid) + srv.s16("p%d" % uid) + b"\x00"))
        return client

    def launch_room(self, host, guest, again=False):
        """Launches a new room of HOST with GUEST in it (or, again, the room whose launch was refused): the match
        server's address its players are told, or the code that refused the launch (the room then still waits in
        the list)."""
        if not again:
            self.join(guest, self.create(host))
        host.conn.sent = guest.conn.sent = b""
        try:
            host.answer(42, srv.Reader(b""))
        except LookupError as refused:
            self.assertIn(host.lobby["id"], [l[0] for l in self.listed(host)])
            return refused.args[0]
        host.launched()
        told = [p for p in guest.conn.pushes() if p[0] == 50]
        self.assertEqual(told, [p for p in host.conn.pushes() if p[0] == 50])
        r = srv.Reader(told[0][1])
        return r.text().decode(), struct.unpack(">hHi", r.take(8))[1]

    def test_a_match_server_given_a_room_is_held_until_the_room_opened_there_or_the_grace_passed(self):
        # A room given out reaches its match server a while later (its players connect first); until then the
        # server still says it is free with the rooms it had, and no other room may go there.
        server = srv.parse_host_port("127.0.0.1:40000")
        self.world.match_server = [server]
        now = [1000.0]
        self.world.clock = lambda: now[0]
        rows = (
            ("the room has yet to come", (False, 0), 1.0, srv.LAUNCH_REFUSED),
            ("the room has yet to come, the grace nearly over", (False, 0), srv.MATCH_GRACE - 0.5,
             srv.LAUNCH_REFUSED),
            ("the room plays", (True, 1), 1.0, srv.LAUNCH_REFUSED),
            ("the room plays past the grace", (True, 1), srv.MATCH_GRACE + 1, srv.LAUNCH_REFUSED),
            ("the room came and was played", (False, 1), 1.0, server),
            ("the room never came and the grace is over", (False, 0), srv.MATCH_GRACE, server),
        )
        for uid, (case, status, later, second) in enumerate(rows, 10):
            with self.subTest(case=case):
                self.world.__dict__.pop("match_held", None)
                self.world.__dict__.pop("match_order", None)
                self.world.statuses[server] = (False, 0)
                self.assertEqual(self.launch_room(self.player(uid * 10), self.player(uid * 10 + 1)), server)
                self.world.statuses[server] = status
                now[0] += later
                host, guest = self.player(uid * 10 + 2), self.player(uid * 10 + 3)
                self.assertEqual(self.launch_room(host, guest), second)
                if second == srv.LAUNCH_REFUSED:
                    # The host launches again once the server is free and has opened the room given out.
                    self.world.statuses[server] = (False, 1)
                    self.assertEqual(self.launch_room(host, guest, again=True), server)

    def test_a_match_server_that_answered_and_falls_silent_is_busy_one_that_never_answered_gets_every_room(self):
        # A match server stopped for a while (a loaded machine), or whose status port is crowded, does not
        # answer: it may well play a room, so a launch is refused and the host may launch again.
        answering, by_hand = (srv.parse_host_port("127.0.0.1:%d" % p) for p in (40000, 40001))
        self.world.match_server = [answering]
        self.world.statuses[answering] = (False, 0)
        self.assertEqual(self.launch_room(self.a, self.b), answering)
        del self.world.statuses[answering]
        host, guest = self.player(3), self.player(4)
        self.assertEqual(self.launch_room(host, guest), srv.LAUNCH_REFUSED)
        self.world.statuses[answering] = (True, 1)
        self.assertEqual(self.launch_room(host, guest, again=True), srv.LAUNCH_REFUSED)
        self.world.statuses[answering] = (False, 1)
        self.assertEqual(self.launch_room(host, guest, again=True), answering)
        # One pointed at by hand that never answered gets every room, as told, beside one that fell silent.
        del self.world.statuses[answering]
        self.world.match_server = [answering, by_hand]
        for uid in (5, 7):
            self.assertEqual(self.launch_room(self.player(uid), self.player(uid + 1)), by_hand)

    def test_a_join_of_a_room_that_went_away_or_is_full_is_refused(self):
        two = self.create(self.a, limit=2)
        self.join(self.b, two)
        c = srv.Client(self.world, FakeConnection())
        c.answer(5, srv.Reader(struct.pack(">i", 3) + srv.s16("cid") + b"\x00"))
        closed = self.create(c)
        c.answer(19, srv.Reader(b""))
        for lobby_id, code in ((two, srv.JOIN_FULL), (closed, srv.JOIN_GONE), (4711, srv.JOIN_GONE)):
            with self.subTest(lobby=lobby_id):
                with self.assertRaises(LookupError) as refused:
                    self.join(c, lobby_id)
                self.assertEqual(refused.exception.args[0], code)
        self.assertEqual([l[0] for l in self.listed(c)], [two])

    def test_an_empty_lobby_name_is_an_empty_field(self):
        created = self.a.answer(11, srv.Reader(srv.s16("") + b"\x01\x01" + struct.pack(">h", 2) +
                                               srv.s16("") + srv.s16("") + b"\x00"))
        self.assertEqual(self.world.lobbies[0]["name"], b"")
        self.assertEqual(self.world.lobbies[0]["limit"], 2)
        self.assertEqual(struct.unpack(">i", created)[0], 1001)


class Wire:
    """A lobby client on the loopback, as a second game (or a program that is not one) speaks to the lobby."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)
        self.pushes = []
        self.buffer = b""

    def close(self):
        self.sock.close()

    def read(self):
        """(type, fields) of the next packet; None when the lobby closed the connection."""
        data = self.buffer
        while len(data) < 2 or len(data) < 2 + struct.unpack(">H", data[:2])[0]:
            piece = self.sock.recv(65536)
            if not piece:
                return None
            data += piece
        whole = 2 + struct.unpack(">H", data[:2])[0]
        self.buffer = data[whole:]
        return struct.unpack(">i", data[4:8])[0], data[8:whole]

    def ask(self, kind, fields=b""):
        """(result code, fields after it) of the reply to a request; the pushes before it are kept."""
        self.sock.sendall(srv.packet(kind, fields))
        while True:
            got = self.read()
            if got is None:
                raise ConnectionError("the lobby closed the connection after request %d" % kind)
            if got[0] == kind + 1:
                return struct.unpack(">i", got[1][:4])[0], got[1][4:]
            self.pushes.append(got)

    def login(self, uid):
        return self.ask(5, struct.pack(">i", 1) + srv.s16(uid) + b"\x00")[0]

    def create(self, name, description="d"):
        code, fields = self.ask(11, srv.s16(name) + b"\x01\x01" + struct.pack(">h", 4) + srv.s16(description) +
                                srv.s16("") + b"\x00")
        return code, struct.unpack(">i", fields)[0] if code == 0 else None


class LiveLobby(unittest.TestCase):
    """A lobby server on 127.0.0.1 for the test, and its clients."""

    def setUp(self):
        self.server = srv.LobbyServer()
        thread = threading.Thread(target=self.server.server.serve_forever, kwargs={"poll_interval": 0.05},
                                  daemon=True)
        thread.start()
        self.addCleanup(self.stop)

    def stop(self):
        self.server.stopping.set()
        self.server.server.shutdown()
        self.server.server.server_close()

    def client(self, uid=None):
        c = Wire(self.server.port)
        self.addCleanup(c.close)
        if uid is not None:
            self.assertEqual(c.login(uid), 0)
        return c


class LiveRequestsTest(LiveLobby):
    def test_one_room_cannot_break_anyone_s_room_list(self):
        lister = self.client("78")
        # A room whose name or description no room list could carry is refused, with the code the game shows.
        for name, description in (("n" * 32767, "d" * 32700), ("n" * 64, "d"), ("n", "d" * 256)):
            with self.subTest(name=len(name), description=len(description)):
                self.assertEqual(self.client("66").create(name, description)[0], srv.REQUEST_REFUSED)
        # Rooms at the limits, more than one packet of the game holds: the list shows as many as fit.
        for uid in range(100, 125):
            self.assertEqual(self.client(str(uid)).create("n" * 63, "d" * 255)[0], 0)
        self.assertEqual(lister.create("mine")[0], 0)
        code, fields = lister.ask(96, struct.pack(">ibi", 0, 100, 0) + b"\x00")
        self.assertEqual(code, 0)
        self.assertLessEqual(len(srv.packet(97, struct.pack(">i", 0) + fields)) - 2, srv.GAME_PACKET_LIMIT)
        self.assertGreater(struct.unpack(">i", fields[:4])[0], 5)
        self.assertEqual(lister.ask(9)[0], 0)

    def test_a_request_that_fails_is_answered_with_an_error_and_the_connection_goes_on(self):
        failing = srv.Client.answer

        def answer(client, kind, r):
            if kind == 96:
                raise struct.error("a reply that does not fit")
            return failing(client, kind, r)

        srv.Client.answer = answer
        self.addCleanup(setattr, srv.Client, "answer", failing)
        c = self.client("78")
        self.assertEqual(c.ask(96)[0], srv.REQUEST_REFUSED)
        self.assertEqual(c.create("room")[0], 0)

    def test_only_the_host_of_a_waiting_room_launches_it(self):
        self.server.match_server = srv.parse_host_port("127.0.0.1:40000")
        self.server.ask_match = lambda address: None
        host, guest, outsider = self.client("77"), self.client("78"), self.client("79")
        room = host.create("alice")[1]
        self.assertEqual(guest.ask(15, struct.pack(">i", room) + b"\x02" + srv.s16("0"))[0], 0)
        for who in (guest, outsider):
            self.assertEqual(who.ask(42)[0], srv.LAUNCH_REFUSED)
        # Still a waiting room, which its host launches.
        self.assertEqual(outsider.ask(15, struct.pack(">i", room) + b"\x02" + srv.s16("0"))[0], 0)
        self.assertEqual(host.ask(42)[0], 0)
        self.assertEqual(host.ask(42)[0], srv.LAUNCH_REFUSED)
        for who in (guest, outsider):
            self.assertEqual(who.ask(9)[0], 0)
            self.assertIn(50, [kind for kind, _ in who.pushes])

    def test_the_lobby_login_needs_a_login_session_at_the_web_service(self):
        sessions = {"78": 1}
        self.server.web_service = type("Web", (), {"lock": threading.Lock(), "state": {"sessions": sessions}})
        bob = self.client("78")
        room = bob.create("bob")[1]
        # Nobody logged in as alice at the web service: her user id does not log in to the lobby, and a
        # client that did not log in does nothing there.
        mallory = self.client()
        self.assertEqual(mallory.login("77"), srv.NOT_LOGGED_IN)
        for kind, fields in ((15, struct.pack(">i", room) + b"\x02" + srv.s16("0")), (96, b""), (42, b"")):
            self.assertEqual(mallory.ask(kind, fields)[0], srv.NOT_LOGGED_IN)
        self.assertEqual(mallory.create("x")[0], srv.NOT_LOGGED_IN)
        # Once she logs in at the web service, she does.
        sessions["77"] = 1
        self.assertEqual(mallory.login("77"), 0)
        self.assertEqual(mallory.ask(15, struct.pack(">i", room) + b"\x02" + srv.s16("0"))[0], 0)

    def test_the_record_of_requests_is_bounded(self):
        self.server.record_limit = (50, 20000)
        c = self.client("78")
        for _ in range(200):
            c.ask(9, b"x" * 1000)
        self.assertEqual(self.server.control("await 201"), ["count 201"])
        kept = self.server.control("requests")
        self.assertLessEqual(len(kept), 50)
        self.assertLessEqual(sum(len(line.split()[2]) // 2 for line in kept), 20000)
        self.assertEqual(kept[-1], "req 9 " + srv.packet(9, b"x" * 1000).hex())

    def test_a_connection_silent_past_the_limit_is_closed(self):
        # A connection that says nothing for longer than the limit is closed; one that keeps talking is not.
        self.server.control("idle-limit 3")
        silent, talking = self.client(), self.client("79")
        limit = time.monotonic() + 60
        closed = None
        while time.monotonic() < limit and closed is None:
            self.assertEqual(talking.ask(9)[0], 0)
            try:
                silent.sock.settimeout(0.2)
                closed = silent.sock.recv(1) == b""
            except socket.timeout:
                pass
        self.assertTrue(closed)


def match_server_program():
    """The built match server: the one TESSIM_MATCH_SERVER names (ctest names the one it built, which must be
    there), else one in the working folder or the dev build; None when there is none."""
    named = os.environ.get("TESSIM_MATCH_SERVER", "")
    if named:
        return named
    here = os.path.dirname(os.path.abspath(__file__))
    for candidate in (os.path.abspath("tessim_match_server"),
                      os.path.join(here, "..", "..", "build", "dev", "tests", "tessim_match_server")):
        if os.access(candidate, os.X_OK):
            return candidate
    return None


class MatchServerStatusTest(unittest.TestCase):
    def start(self):
        """A match server of its own on 127.0.0.1: the address of its status port."""
        import subprocess
        program_file = match_server_program()
        if program_file is None:
            self.skipTest("the match server is not built (TESSIM_MATCH_SERVER names it)")
        if not os.access(program_file, os.X_OK):
            self.fail("TESSIM_MATCH_SERVER names %s, which is not there (or not a program)" % program_file)
        program = subprocess.Popen([program_file], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)

        def stop():
            program.terminate()
            program.wait(30)
            program.stdout.close()

        self.addCleanup(stop)
        words = program.stdout.readline().split()
        self.assertEqual(words[0], "port")
        self.program = program
        return "127.0.0.1", int(words[1])

    def test_the_lobby_asks_a_match_server_whether_it_is_free(self):
        address = self.start()
        program = self.program
        self.assertEqual(srv.ask_match_server(address), (False, 0))
        # Nothing said on the status port stops the server or changes its room.
        for line in (b"quit\n", b"reset\n", b"x" * 5000):
            with socket.create_connection(address, timeout=20) as c:
                try:
                    c.sendall(line)
                    c.shutdown(socket.SHUT_WR)
                    while c.recv(4096):
                        pass
                except ConnectionResetError:  # a line too long is not read to its end
                    pass
        self.assertEqual(srv.ask_match_server(address), (False, 0))
        self.assertIsNone(program.poll())

    def test_connections_that_say_nothing_do_not_shut_the_lobby_out(self):
        # Any program on the loopback may open the status port and say nothing (or stop half-way): more such
        # connections than the port keeps at once, and the lobby's question is still answered.
        import select
        address = self.start()
        silent = []
        try:
            # One more at a time, until the port is full and closes one of them (or turns the newest away).
            for n in range(64):
                if select.select(silent, [], [], 0.02)[0]:
                    break
                silent.append(socket.create_connection(address, timeout=20))
                if n % 2:
                    silent[-1].sendall(b"sta")
            self.assertEqual(srv.ask_match_server(address), (False, 0))
        finally:
            for c in silent:
                c.close()
        self.assertIsNone(self.program.poll())


class MatchServerProgramTest(unittest.TestCase):
    def test_a_match_server_that_ctest_names_but_is_missing_fails_the_tests_that_need_it(self):
        # ctest names the match server it built: a run that finds none there fails instead of skipping.
        import subprocess
        import tempfile
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "tessim_match_server")
            run = subprocess.run([sys.executable, os.path.abspath(__file__), "MatchServerStatusTest"],
                                 env=dict(os.environ, TESSIM_MATCH_SERVER=missing), capture_output=True, text=True,
                                 timeout=120, stdin=subprocess.DEVNULL, cwd=folder)
        self.assertNotEqual(run.returncode, 0, run.stderr)
        self.assertIn(missing, run.stderr)
        self.assertNotIn("skipped", run.stderr)


class LiveTest(unittest.TestCase):
    def test_a_request_is_answered_and_recorded(self):
        server = srv.LobbyServer()
        thread = threading.Thread(target=server.server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
        thread.start()
        try:
            with socket.create_connection(("127.0.0.1", server.port), timeout=5) as c:
                c.sendall(srv.packet(1, struct.pack(">i", 42)))
                reply = b""
                while len(reply) < 8:
                    reply += c.recv(64)
                self.assertEqual(reply.hex(), "0006010200000002")
                self.assertEqual(server.control("await 1"), ["count 1"])
                self.assertEqual(server.control("requests"), ["req 1 000a0102000000010000002a"])
        finally:
            server.stopping.set()
            server.server.shutdown()
            server.server.server_close()


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The loopback lobby server's own parts: its packets agree with the client's golden bytes, and its small world
of lobbies answers create, join and list as the client reads them."""
import os
import socket
import struct
import sys
import threading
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
        # The services give the lobby a set of match servers: each launched room gets one that no running room
        # holds, and a server comes back to the set when the players of its room have gone.
        servers = [srv.parse_host_port("127.0.0.1:%d" % p) for p in (40000, 40001)]
        self.world.match_server = servers
        c, d, e = (srv.Client(self.world, FakeConnection()) for _ in range(3))
        for uid, (client, name) in enumerate(((c, "cid"), (d, "dan"), (e, "eve")), 3):
            client.answer(5, srv.Reader(struct.pack(">i", uid) + srv.s16(name) + b"\x00"))

        def launch(host, guest):
            self.join(guest, self.create(host))
            host.conn.sent = guest.conn.sent = b""
            host.answer(42, srv.Reader(b""))
            host.launched()
            told = [p for p in guest.conn.pushes() if p[0] == 50]
            self.assertEqual(told, [p for p in host.conn.pushes() if p[0] == 50])
            r = srv.Reader(told[0][1])
            return r.text().decode(), struct.unpack(">hHi", r.take(8))[1]

        first = launch(self.a, self.b)
        second = launch(c, d)
        self.assertEqual(sorted([first, second]), servers)
        # The first room's players go back and leave it; the next room plays where the first did.
        self.a.leave()
        self.b.leave()
        self.assertEqual(launch(e, self.a), first)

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

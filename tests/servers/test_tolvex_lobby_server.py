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
        self.user_names = dict(srv.USER_NAMES)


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

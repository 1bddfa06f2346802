#!/usr/bin/env python3
"""The loopback web service's own parts: the packing agrees with the client's golden text, request fields are
percent-decoded, functions plug in by module, and replies carry the function's kind and number; with a world
file, what the players made outlives the service."""
import json
import os
import shutil
import subprocess
import sys
import socket
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tolvex_web_service as svc  # noqa: E402


class PackingTest(unittest.TestCase):
    def test_golden_text_of_the_client(self):
        # The same text the client's ZP_API test expects.
        self.assertEqual(svc.pack(b"f|1|i|1234|v|1.0|"), "mxXM8lGfxIzM0wnd8FjLwwH")

    def test_round_trip_and_lengths(self):
        for n, chars in [(0, 0), (1, 2), (2, 3), (3, 5), (4, 6), (6, 9)]:
            data = bytes((0x5A + 37 * i) & 0xFF for i in range(n))
            packed = svc.pack(data)
            self.assertEqual(len(packed), chars)
            self.assertEqual(svc.unpack(packed), data)

    def test_foreign_characters_are_refused(self):
        with self.assertRaises(ValueError):
            svc.unpack("ab+c")


class RequestTest(unittest.TestCase):
    def test_escaped_values_stay_values(self):
        r = svc.Request("GET", "/p", "1", "f|3|u|bob%7Cu%7Cadmin|k|100%25|u|second|")
        self.assertEqual(r.kind, "f")
        self.assertEqual(r.number, 3)
        self.assertEqual(r.fields, {"u": "bob|u|admin", "k": "100%"})

    def test_functions_plug_in_and_answer(self):
        service = svc.WebService(0)
        try:
            @svc.function(77, "g")
            def echo(s, request):
                if request.get("x") == "bad":
                    raise svc.ServiceError(9, "why|")
                return "x|%s|" % request.get("x")

            def ask(text):
                return service.answer("POST", "/ope/Pyrell.php", ("b=" + svc.pack(text.encode())).encode())

            self.assertEqual(ask("g|77|x|1|"), "g|77|r|s|x|1|")
            self.assertEqual(ask("g|77|x|bad|"), "g|77|r|e|9|why|")
            self.assertEqual(ask("f|78|"), "f|78|r|e|2|")
            self.assertTrue(ask("f|1|i|5|v|1|").startswith("f|1|r|s|PyrellURL|http://127.0.0.1:"))
            self.assertEqual(service.control("reply 1 f|1|r|e|3|"), [])
            self.assertEqual(ask("f|1|i|5|v|1|"), "f|1|r|e|3|")
            self.assertEqual(len(service.control("requests")), 5)
        finally:
            svc.FUNCTIONS.pop(("g", 77), None)
            service.server.server_close()

    def test_a_function_of_one_script_answers_only_there(self):
        service = svc.WebService(0)
        try:
            @svc.function(79)
            def shared(s, request):
                return "shared|"

            @svc.function(79, path="/ope/Other.php")
            def own(s, request):
                return "own|"

            def ask(path):
                return service.answer("GET", path + "?b=" + svc.pack(b"f|79|"), b"")

            self.assertEqual(ask("/ope/Other.php"), "f|79|r|s|own|")
            self.assertEqual(ask("/ope/Pyrell.php"), "f|79|r|s|shared|")
        finally:
            svc.FUNCTIONS.pop(("f", 79), None)
            svc.FUNCTIONS.pop(("f", 79, "/ope/Other.php"), None)
            service.server.server_close()


class LimitsTest(unittest.TestCase):
    """What one request, or a long run of them, may take of the service."""

    def serving(self, **options):
        service = svc.WebService(0, **options)
        thread = threading.Thread(target=service.server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
        thread.start()
        self.addCleanup(service.close)
        self.addCleanup(service.server.shutdown)
        return service

    @staticmethod
    def exchange(service, head, body=b""):
        """Sends a request's head (and body) and reads the whole reply; "" when the service closed without one."""
        with socket.create_connection(("127.0.0.1", service.port), timeout=30) as sock:
            sock.sendall(head + b"\r\n\r\n" + body)
            reply = b""
            while True:
                piece = sock.recv(65536)
                if not piece:
                    return reply.decode("latin-1")
                reply += piece

    def test_a_body_over_the_limit_or_of_no_length_is_refused_before_it_is_read(self):
        service = self.serving()
        post = b"POST /ope/Pyrell.php HTTP/1.1\r\nHost: 127.0.0.1"
        # (Content-Length, the reply's status) The body is never sent: the service must not wait for it.
        for length, status in [(svc.MAX_BODY + 1, "413"), (10 ** 30, "413"), ("-5", "400"), ("12x", "400"),
                               ("", "400")]:
            with self.subTest(length=length):
                reply = self.exchange(service, post + b"\r\nContent-Length: " + str(length).encode())
                self.assertTrue(reply.startswith("HTTP/1.1 %s " % status), reply)
        # A request of the largest size is answered.
        body = b"b=" + svc.pack(b"f|78|").encode()
        body += b"&x=" + b"a" * (svc.MAX_BODY - len(body) - 3)
        reply = self.exchange(service, post + b"\r\nContent-Length: %d" % len(body), body)
        self.assertTrue(reply.endswith("\r\n\r\nf|78|r|e|2|"), reply[:200])

    def test_the_record_of_requests_is_bounded_or_not_kept(self):
        def ask(service, number):
            service.answer("GET", "/ope/Pyrell.php?b=" + svc.pack(b"f|%d|" % number), b"")

        for keep, numbers in [(3, [6, 7, 8]), (0, [])]:
            with self.subTest(keep=keep):
                service = svc.WebService(0, record=keep)
                self.addCleanup(service.close)
                for number in range(1, 9):
                    ask(service, number)
                lines = service.control("requests")
                self.assertEqual([json.loads(r[4:])["number"] for r in lines if r.startswith("req ")], numbers)
        # By default a test's service keeps every request it may ask for.
        service = svc.WebService(0)
        self.addCleanup(service.close)
        for number in range(1, 1001):
            ask(service, number)
        self.assertEqual(len(service.control("requests")), 1000)


class WorldTest(unittest.TestCase):
    """A service started on a world file finds the accounts, mail and friends of the last one."""

    def setUp(self):
        svc.load_function_modules()
        import tolvex_fn_account as account

        self.accounts = account.ACCOUNTS
        self.built_in = dict(account.ACCOUNTS)
        self.addCleanup(self.forget_accounts)
        self.folder = tempfile.mkdtemp(prefix="tessim-world-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.path = os.path.join(self.folder, "world.json")

    def forget_accounts(self):
        self.accounts.clear()
        self.accounts.update(self.built_in)

    def service(self):
        service = svc.WebService(0, world=self.path)
        self.addCleanup(service.close)
        return service

    @staticmethod
    def ask(service, text, path="/ope/Orvane.php"):
        return service.answer("POST", path, ("b=" + svc.pack(text.encode())).encode())

    def every_request(self, service):
        """A request of every kind that writes or reads the kept world, from both clients; their replies."""
        import tolvex_fn_profile as profile

        game = "/ope/Pyrell.php"
        asked = [("f|11|i|1|u|dana|p|pw dana|e|dana@mail.test|c|FR|ef|0|o|1|l|FR|", None),
                 ("f|15|i|1|u|alice|p|secret|", None), ("f|15|i|1|u|alice|p|secret|", game),
                 ("f|16|i|1|u|77|", None), ("f|97|i|1|u|77|a|2|", game), ("f|64|i|1|u|77|", game),
                 ("f|59|i|1|u|77|n|erin|m|hi|", None), ("f|61|i|1|u|77|", None), ("f|73|i|1|u|77|", None),
                 ("f|61|i|1|u|77|", game), ("f|77|i|1|u|77|n|bob|t|2|l|Hi|o|Hello|", None),
                 ("f|74|i|1|u|78|", None), ("f|75|i|1|u|78|", None), ("f|92|i|1|u|77|", None),
                 ("f|76|i|1|u|78|m|1|", None), ("f|68|i|1|u|77|n|bob|r|5|", None),
                 ("f|67|i|1|u|77|n|bob|", None), ("f|71|i|1|u|77|d|s3|", None), ("f|70|i|1|u|77|", None),
                 ('f|71|i|1|u|77|d|"%s|' % profile.b64png("me"), None), ("f|103|i|1|u|77|", None),
                 ("f|102|i|1|u|77|d|c100|", None), ("f|82|i|1|u|77|email|a@mail.test|", None),
                 ("f|81|i|1|u|77|", None), ("f|85|i|1|u|77|t|1,2|", None),
                 ("g|101|i|1|u|77|s|150|", game), ("g|112|i|1|u|77|p|5|x|0|", game),
                 ("g|113|i|1|u|77|p|5|", game), ("f|8888|i|1|u|77|", game),
                 ("f|77|i|1|u|78|un|alice|t|2|l|Invite|o|room|", game), ("f|75|i|1|u|77|", game)]
        return [(text, self.ask(service, text, path or "/ope/Orvane.php")) for text, path in asked]

    def test_accounts_mail_and_friends_outlive_the_service(self):
        first = self.service()
        reply = self.ask(first, "f|11|i|1|u|dana|p|pw dana|e|dana@mail.test|c|FR|ef|0|o|1|l|FR|")
        self.assertTrue(reply.startswith("f|11|r|s|u|"), reply)
        uid = reply.split("|")[5]
        self.assertTrue(self.ask(first, "f|15|i|1|u|dana|p|pw dana|").startswith("f|15|r|s|u|%s|" % uid))
        self.assertEqual(self.ask(first, "f|59|i|1|u|%s|n|alice|m|hi|" % uid), "f|59|r|s|")
        self.assertEqual(self.ask(first, "f|77|i|1|u|%s|n|alice|t|1|l|Hi|o|Hello|" % uid), "f|77|r|s|2|")
        # Every other part of the world is written too.
        self.every_request(first)
        # The service stops as the script stops it, while dana is logged in; the next one knows nothing else.
        first.close()
        self.accounts.pop("dana")

        second = self.service()
        self.assertEqual(self.ask(second, "f|16|i|1|u|%s|" % uid), "f|16|r|e|50|")
        self.assertEqual(self.ask(second, "f|15|i|1|u|dana|p|wrong|"), "f|15|r|e|49|")
        self.assertTrue(self.ask(second, "f|15|i|1|u|dana|p|pw dana|").startswith("f|15|r|s|u|%s|" % uid))
        self.assertIn("|e|dana@mail.test|ef|0|c|FR|", self.ask(second, "f|81|i|1|u|%s|" % uid))
        self.assertIn("^dana^", self.ask(second, "f|75|i|1|u|77|"))
        self.assertIn("^alice^", self.ask(second, "f|61|i|1|u|%s|" % uid))
        self.assertIn("|alice|", self.ask(second, "g|112|i|1|u|77|p|5|x|0|", "/ope/Pyrell.php"))
        # What the first service wrote fits the world as the next one checks it: nothing was put aside.
        self.assertEqual(sorted(n for n in os.listdir(self.folder) if not n.startswith(".")), ["world.json"])
        # A third account gets a number of its own.
        reply = self.ask(second, "f|11|i|1|u|eric|p|pw|e|eric@mail.test|c|DE|ef|1|o|1|l|DE|")
        self.assertNotEqual(reply.split("|")[5], uid)
        # The file keeps no password as it was typed.
        with open(self.path, encoding="utf-8") as f:
            self.assertNotIn("pw dana", f.read())

    # (what is wrong, the file) A file that does not fit the world as the service writes it, in any part.
    DAMAGED = [
        ("cut short", b'{"state": {'),
        ("not a table", b"[1, 2]"),
        ("a state that is no table", b'{"state": 5}'),
        ("an account that is no pair", b'{"state": {}, "accounts": {"x": 3}}'),
        ("not UTF-8", b"\xff\xfe"),
        ("nested a thousand deep", b"[" * 1024),
        ("an account's number that is no number", b'{"accounts": {"zed": ["pw", "z9"]}}'),
        ("a good account beside bad state", b'{"accounts": {"zed": ["pw", "120"]}, "state": {"scores": "x"}}'),
        ("sessions, which are not kept", b'{"state": {"sessions": []}}'),
        ("a part the service does not have", b'{"state": {"later": 1}}'),
        ("registrations in a list", b'{"state": {"registered": []}}'),
        ("a registration without its country",
         b'{"state": {"registered": {"dana": {"e": "d@mail.test", "ef": "1", "l": "EN"}}}}'),
        ("scores as a text", b'{"state": {"scores": "100"}}'),
        ("a score as a text", b'{"state": {"scores": {"77": "100"}}}'),
        ("a friend list as a list", b'{"state": {"friend_lists": {"alice": ["bob"]}}}'),
        ("a friend in no known state", b'{"state": {"friend_lists": {"alice": {"bob": "x"}}}}'),
        ("friend requests as a text", b'{"state": {"friend_requests": "bob"}}'),
        ("an inbox as a list", b'{"state": {"inbox": []}}'),
        ("a game message short of its fields", b'{"state": {"inbox": {"alice": [["bob", "Hi"]]}}}'),
        ("community mail as a table", b'{"state": {"overlay_mail": {}}}'),
        ("a community message without its id",
         b'{"state": {"overlay_mail": [{"from": "bob", "to": "alice", "type": "2", "title": "Hi", '
         b'"body": "Hello", "read": 0}]}}'),
        ("votes that are no counts", b'{"state": {"votes": {"bob": [1]}}}'),
        ("points as a table", b'{"state": {"points": {}}}'),
        ("an avatar as a number", b'{"state": {"avatar": 5}}'),
        ("the avatar list as a text", b'{"state": {"avatars": "s1"}}'),
        ("the next avatar number as a text", b'{"state": {"next_custom": "100"}}'),
        ("deleted avatars as a table", b'{"state": {"deleted": {}}}'),
        ("a profile as a list", b'{"state": {"profile": []}}'),
        ("awarded trophies as a number", b'{"state": {"awarded": 3}}'),
        # Of the right shape, but a registration, a login or a ranking could not use them.
        ("a user number of 5,000 digits", b'{"accounts": {"zed": ["pw", "%s"]}}' % (b"9" * 5000)),
        ("a user number beyond 32 bits", b'{"accounts": {"zed": ["pw", "2147483648"]}}'),
        ("a password hash of a billion rounds",
         b'{"accounts": {"zed": ["pbkdf2_sha256$1000000000$%s$%s", "120"]}}' % (b"ab" * 16, b"cd" * 32)),
        ("a password hash of no rounds",
         b'{"accounts": {"zed": ["pbkdf2_sha256$0$%s$%s", "120"]}}' % (b"ab" * 16, b"cd" * 32)),
        ("a password hash without its salt", b'{"accounts": {"zed": ["pbkdf2_sha256$1000$$%s", "120"]}}' % (b"cd" * 32)),
        ("a score beyond 64 bits", b'{"state": {"scores": {"77": 18446744073709551616}}}'),
        ("a text longer than any request can bring",
         b'{"state": {"profile": {"alice": "%s"}}}' % (b"x" * (svc.MAX_BODY + 1))),
    ]

    def test_a_damaged_world_is_put_aside_and_the_service_starts_afresh(self):
        for what, text in self.DAMAGED:
            with self.subTest(what):
                self.forget_accounts()
                # A case that failed leaves its world and what it put aside; the next one starts clean.
                for name in os.listdir(self.folder):
                    if name.startswith("world.json"):
                        os.remove(os.path.join(self.folder, name))
                with open(self.path, "wb") as f:
                    f.write(text)
                service = self.service()
                try:
                    # Nothing of the damaged file was taken, and every request is answered.
                    self.assertEqual(self.accounts, self.built_in)
                    self.assertTrue(self.ask(service, "f|15|i|1|u|alice|p|secret|").startswith("f|15|r|s|u|77|"))
                    for request, reply in self.every_request(service):
                        self.assertTrue(reply.startswith(request[:request.index("|", 2)] + "|r|"), (request, reply))
                    kept = [n for n in os.listdir(self.folder) if n.startswith("world.json.")]
                    self.assertEqual(len(kept), 1, os.listdir(self.folder))
                    self.assertIn(".damaged-", kept[0])
                    with open(os.path.join(self.folder, kept[0]), "rb") as f:
                        self.assertEqual(f.read(), text)
                finally:
                    # Its lock is let go whatever the case found, or every later case is refused the file.
                    service.close()

    def test_what_a_service_writes_at_the_bounds_the_next_one_takes(self):
        import tolvex_fn_account as account

        with open(self.path, "w") as f:
            json.dump({"accounts": {"zed": [account.hashed("pw zed"), str(account.MAX_UID)]}}, f)
        first = self.service()
        self.assertTrue(self.ask(first, "f|15|i|1|u|zed|p|pw zed|").startswith("f|15|r|s|u|%d|" % account.MAX_UID))
        # No number is left for a new account; the highest score is taken, one over it refused.
        self.assertEqual(self.ask(first, "f|11|i|1|u|dana|p|pw|e|dana@mail.test|c|FR|ef|0|o|1|l|FR|"),
                         "f|11|r|e|12|")
        game = "/ope/Pyrell.php"
        self.assertTrue(self.ask(first, "f|15|i|1|u|alice|p|secret|", game).startswith("f|15|r|s|"))
        for score, reply in [(svc.MAX_COUNT + 1, "g|101|r|e|12|"), (svc.MAX_COUNT, "g|101|r|s|")]:
            self.assertEqual(self.ask(first, "g|101|i|1|u|77|s|%d|" % score, game), reply)
        first.close()
        self.forget_accounts()
        second = self.service()
        self.assertEqual(sorted(n for n in os.listdir(self.folder) if not n.startswith(".")), ["world.json"])
        self.assertIn("|%d|" % svc.MAX_COUNT, self.ask(second, "g|112|i|1|u|77|p|5|x|0|", game))
        self.assertTrue(self.ask(second, "f|15|i|1|u|zed|p|pw zed|").startswith("f|15|r|s|"))

    def test_one_service_writes_a_world_file_at_a_time(self):
        first = self.service()
        self.assertTrue(self.ask(first, "f|11|i|1|u|dana|p|pw|e|dana@mail.test|c|FR|").startswith("f|11|r|s|"))
        with open(self.path, "rb") as f:
            written = f.read()
        # Started by hand on the file of a running service, the web service is refused and writes nothing.
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tolvex_web_service.py")
        other = subprocess.run([sys.executable, script, "--world", self.path], input="quit\n", text=True,
                               capture_output=True, timeout=60)
        self.assertNotEqual(other.returncode, 0)
        self.assertIn("is in use by another web service", other.stderr)
        self.assertNotIn("port ", other.stdout)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), written)
        # Once the first has stopped, the next one starts on the file.
        first.close()
        again = subprocess.run([sys.executable, script, "--world", self.path], input="quit\n", text=True,
                               capture_output=True, timeout=60)
        self.assertEqual(again.returncode, 0, again.stderr)

    def test_a_link_to_a_world_file_is_that_file(self):
        elsewhere = os.path.join(self.folder, "elsewhere")
        os.makedirs(elsewhere)
        link = os.path.join(elsewhere, "link.json")
        os.symlink(self.path, link)
        first = self.service()
        self.assertTrue(self.ask(first, "f|11|i|1|u|dana|p|pw|e|dana@mail.test|c|FR|").startswith("f|11|r|s|"))
        # A service on the link is refused while the file is held, as one on the file itself.
        with self.assertRaises(SystemExit) as refused:
            svc.WebService(0, world=link)
        self.assertIn("is in use by another web service", str(refused.exception))
        first.close()
        # Through the link the file is written, and the link stays.
        self.forget_accounts()
        second = svc.WebService(0, world=link)
        self.addCleanup(second.close)
        self.assertTrue(self.ask(second, "f|15|i|1|u|dana|p|pw|").startswith("f|15|r|s|"))
        self.assertTrue(self.ask(second, "f|11|i|1|u|eric|p|pw|e|eric@mail.test|c|DE|").startswith("f|11|r|s|"))
        self.assertTrue(os.path.islink(link))
        with open(self.path) as f:
            self.assertIn("eric", json.load(f)["accounts"])

    def test_the_leftovers_of_a_write_cut_short_are_cleared_at_the_next_start(self):
        # (file name, whether the start clears it): a write killed half-way leaves its temporary file beside
        # the world; another world's in the same folder stays, and so does a file of that form of no world.
        names = [(".world-world.json-k2_9ab0x", True), (".world-a8_x0kq3", False),
                 (".world-other.json-k2_9ab0x", False), (".world-world.json-notes", False)]
        for name, _ in names:
            with open(os.path.join(self.folder, name), "w") as f:
                f.write('{"state": {')
        self.service()
        for name, cleared in names:
            with self.subTest(name):
                self.assertEqual(os.path.exists(os.path.join(self.folder, name)), not cleared)


if __name__ == "__main__":
    unittest.main()

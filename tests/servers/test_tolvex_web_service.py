#!/usr/bin/env python3
"""The loopback web service's own parts: the packing agrees with the client's golden text, request fields are
percent-decoded, functions plug in by module, and replies carry the function's kind and number; with a world
file, what the players made outlives the service."""
import json
import os
import shutil
import sys
import tempfile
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


class WorldTest(unittest.TestCase):
    """A service started on a world file finds the accounts, mail and friends of the last one."""

    def setUp(self):
        svc.load_function_modules()
        import tolvex_fn_account as account

        self.accounts = account.ACCOUNTS
        saved = dict(account.ACCOUNTS)
        self.addCleanup(lambda: (self.accounts.clear(), self.accounts.update(saved)))
        self.folder = tempfile.mkdtemp(prefix="tessim-world-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.path = os.path.join(self.folder, "world.json")

    def service(self):
        service = svc.WebService(0, world=self.path)
        self.addCleanup(service.server.server_close)
        return service

    @staticmethod
    def ask(service, text):
        return service.answer("POST", "/ope/Orvane.php", ("b=" + svc.pack(text.encode())).encode())

    def test_accounts_mail_and_friends_outlive_the_service(self):
        first = self.service()
        reply = self.ask(first, "f|11|i|1|u|dana|p|pw dana|e|dana@mail.test|c|FR|ef|0|o|1|l|FR|")
        self.assertTrue(reply.startswith("f|11|r|s|u|"), reply)
        uid = reply.split("|")[5]
        self.assertTrue(self.ask(first, "f|15|i|1|u|dana|p|pw dana|").startswith("f|15|r|s|u|%s|" % uid))
        self.assertEqual(self.ask(first, "f|59|i|1|u|%s|n|alice|m|hi|" % uid), "f|59|r|s|")
        self.assertEqual(self.ask(first, "f|77|i|1|u|%s|n|alice|t|1|l|Hi|o|Hello|" % uid), "f|77|r|s|2|")
        # The service stops as the script stops it, while dana is logged in; the next one knows nothing else.
        first.server.server_close()
        self.accounts.pop("dana")

        second = self.service()
        self.assertEqual(self.ask(second, "f|16|i|1|u|%s|" % uid), "f|16|r|e|50|")
        self.assertEqual(self.ask(second, "f|15|i|1|u|dana|p|wrong|"), "f|15|r|e|49|")
        self.assertTrue(self.ask(second, "f|15|i|1|u|dana|p|pw dana|").startswith("f|15|r|s|u|%s|" % uid))
        self.assertIn("|e|dana@mail.test|ef|0|c|FR|", self.ask(second, "f|81|i|1|u|%s|" % uid))
        self.assertIn("^dana^", self.ask(second, "f|75|i|1|u|77|"))
        self.assertIn("^alice^", self.ask(second, "f|61|i|1|u|%s|" % uid))
        # A third account gets a number of its own.
        reply = self.ask(second, "f|11|i|1|u|eric|p|pw|e|eric@mail.test|c|DE|ef|1|o|1|l|DE|")
        self.assertNotEqual(reply.split("|")[5], uid)
        # The file keeps no password as it was typed.
        with open(self.path, encoding="utf-8") as f:
            self.assertNotIn("pw dana", f.read())

    def test_a_damaged_world_is_put_aside_and_the_service_starts_afresh(self):
        for text in (b"{\"state\": {", b"[1, 2]", b'{"state": 5}', b'{"state": {}, "accounts": {"x": 3}}',
                     b"\xff\xfe"):
            with self.subTest(text=text):
                with open(self.path, "wb") as f:
                    f.write(text)
                service = self.service()
                self.assertTrue(self.ask(service, "f|15|i|1|u|alice|p|secret|").startswith("f|15|r|s|u|77|"))
                kept = [n for n in os.listdir(self.folder) if n.startswith("world.json.")]
                self.assertEqual(len(kept), 1, os.listdir(self.folder))
                with open(os.path.join(self.folder, kept[0]), "rb") as f:
                    self.assertEqual(f.read(), text)
                os.remove(os.path.join(self.folder, kept[0]))
                service.server.server_close()


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The loopback service's refusals of a login, as both clients read them: a wrong password is error 49 and a name
it does not know is error 67, for the game's login and the community's alike; a password reminder for an unknown
name is error 67 too. The news feed has news a player can read."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tolvex_web_service as svc  # noqa: E402

svc.load_function_modules()
import tolvex_fn_overlay as overlay  # noqa: E402

GAME_PATH = "/ope/Pyrell.php"


class LoginRefusalTest(unittest.TestCase):
    def setUp(self):
        self.service = svc.WebService(0)

    def tearDown(self):
        self.service.server.server_close()

    def ask(self, path, text):
        return self.service.answer("POST", path, ("b=" + svc.pack(text.encode())).encode())

    def test_wrong_password_and_unknown_name_have_their_own_codes(self):
        cases = [
            # (function, user, password, the reply's start)
            (15, "alice", "secret", "f|15|r|s|u|77|"),
            (15, "alice", "wrong", "f|15|r|e|49|"),
            (15, "alice", "", "f|15|r|e|49|"),
            (15, "nobody", "secret", "f|15|r|e|67|"),
            (52, "nobody", None, "f|52|r|e|67|"),
            (52, "bob", None, "f|52|r|s|"),
        ]
        for path in (GAME_PATH, overlay.OVERLAY_PATH):
            for number, user, password, start in cases:
                text = "f|%d|i|1234|u|%s|" % (number, user) + ("p|%s|" % password if password is not None else "")
                with self.subTest(path=path, text=text):
                    self.assertTrue(self.ask(path, text).startswith(start), self.ask(path, text))

    def test_the_communitys_password_checks_refuse_alike(self):
        # Changing the password checks the old one as the login does.
        for user, password, code in [("alice", "wrong", 49), ("nobody", "secret", 67)]:
            with self.subTest(user=user):
                text = "f|50|i|1234|u|%s|p|%s|np|x|vp|x|" % (user, password)
                self.assertEqual(self.ask(overlay.OVERLAY_PATH, text), "f|50|r|e|%d|" % code)


class FeedTest(unittest.TestCase):
    def test_the_news_the_hub_shows_reads_as_news(self):
        # The community's hub shows the title of the feed's first item (between its first item tags) in its
        # news box; the game reads every item.
        service = svc.WebService(0)
        self.addCleanup(service.server.server_close)
        feed = service.answer("POST", overlay.OVERLAY_PATH, ("b=" + svc.pack(b"f|88|i|1|u|77|")).encode())
        self.assertTrue(feed.startswith("f|88|r|s|<?xml"), feed)
        for item in feed.split("<item>")[1:]:
            title = item.split("</item>")[0].split("<title>")[1].split("</title>")[0]
            with self.subTest(title=title):
                self.assertGreaterEqual(len(title.split()), 4)
                self.assertLess(len(title), 128)  # the overlay keeps 127 characters

if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The loopback service's registration: a new account is one for the chat too (the service tells its chat
through on_register, and a chat that refuses it undoes it), and its mail reaches it like the known ones'."""
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tolvex_web_service as svc  # noqa: E402

svc.load_function_modules()
import tolvex_fn_account as account  # noqa: E402
import tolvex_fn_overlay as overlay  # noqa: E402


def call(service, number, uid, method="POST", **fields):
    text = "f|%d|i|1|u|%s|" % (number, uid) + "".join("%s|%s|" % kv for kv in fields.items())
    request = svc.Request(method, overlay.OVERLAY_PATH, "2.1", text)
    try:
        return svc.FUNCTIONS[("f", number, overlay.OVERLAY_PATH)](service, request)
    except svc.ServiceError as e:
        return "error %d" % e.code


class RegistrationTest(unittest.TestCase):
    def setUp(self):
        self.service = svc.WebService(0)
        self.saved = dict(account.ACCOUNTS)

    def tearDown(self):
        self.service.server.server_close()
        account.ACCOUNTS.clear()
        account.ACCOUNTS.update(self.saved)

    def test_the_chat_learns_of_each_new_account_and_can_refuse_it(self):
        told = []
        self.service.on_register = lambda name, password: told.append((name, password))
        reply = call(self.service, 11, "dave", p="pw4", e="dave@mail.test", c="DE")
        self.assertTrue(reply.startswith("u|"), reply)
        self.assertEqual(told, [("dave", "pw4")])
        self.assertIn("dave", account.ACCOUNTS)

        def refuse(name, password):
            raise RuntimeError("no such domain")

        self.service.on_register = refuse
        self.assertEqual(call(self.service, 11, "erin", p="pw5", e="erin@mail.test", c="DE"), "error 12")
        self.assertNotIn("erin", account.ACCOUNTS)

    def test_accounts_registered_at_once_keep_their_own_number_and_name(self):
        # Two games register at the same moment while the chat takes its time over each account.
        self.service.on_register = lambda name, password: time.sleep(0.2)
        replies = {}

        def register(name):
            replies[name] = call(self.service, 11, name, p="pw" + name, e=name + "@mail.test", c="DE")

        threads = [threading.Thread(target=register, args=(n,)) for n in ("dana", "eric")]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        uids = {n: r.split("|")[1] for n, r in replies.items()}
        self.assertNotEqual(uids["dana"], uids["eric"], replies)
        for name, uid in uids.items():
            self.assertIn("|name|%s|" % name, call(self.service, 81, uid))

    def test_a_new_account_sends_and_reads_mail(self):
        uid = call(self.service, 11, "dave", p="pw4", e="dave@mail.test", c="DE").split("|")[1]
        self.assertEqual(call(self.service, 77, uid, n="alice", t="1", l="Hi", o="Hello alice"), "1|")
        self.assertIn("^dave^", call(self.service, 75, "77"))
        self.assertEqual(call(self.service, 77, "77", n="dave", t="1", l="Re", o="Hello dave"), "2|")
        inbox = call(self.service, 75, uid)
        self.assertTrue(inbox.startswith("x|1|"), inbox)
        self.assertEqual(call(self.service, 76, uid, m="2"), "Hello dave")


if __name__ == "__main__":
    unittest.main()

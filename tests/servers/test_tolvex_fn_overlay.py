#!/usr/bin/env python3
"""The loopback service's registration: a new account is one for the chat too (the service tells its chat
through on_register, and a chat that refuses it undoes it), and its mail reaches it like the known ones'. A
taken name is refused with the code the client shows as taken; the people of the service's fixed tables can
be registered and are then that player; what the registration says stays with the account. Mail is dated when
it was sent."""
import calendar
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

    def test_mail_is_dated_when_it_was_sent(self):
        # The clients read a message's time as UTC year-month-day hour:minute:second.
        def sent(row, field):
            return calendar.timegm(time.strptime(row.split("^")[field], "%Y-%m-%d %H:%M:%S"))

        before = int(time.time())
        self.assertEqual(call(self.service, 77, "78", n="alice", t="2", l="Hi", o="Hello alice"), "1|")
        self.assertEqual(call(self.service, 59, "78", n="alice", m="Be my friend"), "")
        after = time.time()
        # (the list, the time's field): alice's inbox holds the message and bob's friend request.
        for reply, field in [(call(self.service, 75, "77"), 5), (call(self.service, 92, "78"), 4)]:
            rows = reply.split("|")[3:-1]
            self.assertTrue(rows, reply)
            for row in rows:
                with self.subTest(row=row):
                    self.assertTrue(before <= sent(row, field) <= after, (before, row, after))
        # Mail kept from before the service dated it still lists, with a date the clients can read.
        self.service.state["overlay_mail"].append({"id": 3, "from": "bob", "to": "alice", "type": "2",
                                                   "title": "Old", "body": "x", "read": 1})
        self.assertGreater(sent(call(self.service, 75, "77").split("|")[-2], 5), 0)

    def register(self, name, **fields):
        values = dict(p="pw" + name, e=name + "@mail.test", c="DE", ef="1", l="EN")
        values.update(fields)
        return call(self.service, 11, name, **values)

    def test_taken_names_are_refused_with_a_free_one_offered(self):
        told = []
        self.service.on_register = lambda name, password: told.append(name)
        self.assertTrue(self.register("dave").startswith("u|"))
        account.ACCOUNTS["alice1"] = ("x", "90")
        # (name, the suggestion): any spelling of an account's name is taken, the chat's account being the
        # name in lower case; so is another spelling of a fixed person's name. The name offered is free.
        for name, offered in [("alice", "alice2"), ("ALICE", "ALICE2"), ("Bob", "Bob1"), ("dave", "dave1"),
                              ("Carol", "Carol1")]:
            with self.subTest(name=name):
                request = svc.Request("POST", overlay.OVERLAY_PATH, "2.1",
                                      "f|11|i|1|u|%s|p|x|e|x@mail.test|c|DE|" % name)
                with self.assertRaises(svc.ServiceError) as refused:
                    svc.FUNCTIONS[("f", 11, overlay.OVERLAY_PATH)](self.service, request)
                self.assertEqual((refused.exception.code, refused.exception.extra), (48, "u|%s|" % offered))
        self.assertEqual(told, ["dave"])
        self.assertEqual(account.ACCOUNTS["alice"][0], "secret")

    def test_what_the_registration_says_is_the_players_own(self):
        uid = self.register("dana", e="dana@mail.test", c="FR", ef="0", l="FR").split("|")[1]
        profile = call(self.service, 81, uid)
        self.assertIn("|e|dana@mail.test|ef|0|c|FR|", profile)
        # Seen by another player too.
        self.assertIn("|e|dana@mail.test|ef|0|c|FR|", call(self.service, 81, "77", n="dana"))
        # A new player has no friends yet; alice keeps the service's fixed ones.
        self.assertEqual(call(self.service, 61, uid), "x|0|y|")
        self.assertIn("^carol^", call(self.service, 61, "77"))

    def test_a_fixed_person_registered_is_that_player(self):
        # carol is on alice's list from the start: offline with French. Registered with German, she is online
        # while logged in and German, so an invitation reaches her in the chat in her language.
        def carol():
            rows = call(self.service, 61, "77").split("|")[3:-1]
            row = next(r.split("^") for r in rows if r.split("^")[1] == "carol")
            return row[2], row[5], row[8]

        self.assertEqual(carol(), ("FR", "0", "FR"))
        uid = self.register("carol", c="DE", l="DE").split("|")[1]
        self.assertEqual(carol(), ("DE", "1", "DE"))
        request = svc.Request("POST", overlay.OVERLAY_PATH, "2.1", "f|15|i|1|u|carol|p|pwcarol|")
        svc.FUNCTIONS[("f", 15)](self.service, request)
        self.assertEqual(carol(), ("DE", "2", "DE"))
        self.assertIn("|name|carol|", call(self.service, 81, uid))
        self.assertEqual(call(self.service, 61, uid), "x|0|y|")


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The loopback web service's own parts: the packing agrees with the client's golden text, request fields are
percent-decoded, functions plug in by module, and replies carry the function's kind and number."""
import os
import sys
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


if __name__ == "__main__":
    unittest.main()

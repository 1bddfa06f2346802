#!/usr/bin/env python3
"""A loopback stand-in for the catalogue's configuration and redirect services (standard library only).

Prints "port N", then reads commands from standard input, answering each with "ok":
  root PATH   serve the files of PATH under /files/<name>
  cue NAME    "probe-404" makes /empty.txt answer with a 404 page; "404", "endless-head", "big", "drip" or
              "drop" makes every file (configuration, data, demo) answer as that path does; "none" puts it back
Files: /getAdvertisedGames140.php serves the file "config" of the root, /files/NAME and /IGPPackages/NAME the
file NAME.
  requests    print the request lines received so far
  refuse      stop listening: connections to the port are refused until "accept"
  accept      listen on the same port again
  quit        stop
Paths: /empty.txt (empty 200), /files/NAME, /redirect/N (a chain of N 302s ending in /link),
/relative (a 302 to a path), /link (a link body), /link5 (a 5-byte body), /short (a 4-byte body), /long (300 bytes), /missing (404 page),
/endless-head (a head that never ends, then the connection closes), /big (a body over 512 KiB),
/drip (one byte of body every 200 ms), /drop (half of the promised body, then the connection drops),
/bad-location (a redirect to a non-http URL).
Both HTTP/1.0 and HTTP/1.1 requests are answered; every reply closes the connection."""
import os
import socket
import sys
import threading
import time

ROOT = [None]
CUE = ["none"]
REQUESTS = []


def reply(conn, status, body=b"", extra=()):
    head = "HTTP/1.1 %s\r\nContent-Length: %d\r\n" % (status, len(body))
    for h in extra:
        head += h + "\r\n"
    conn.sendall(head.encode() + b"\r\n" + body)


def handle(conn, port):
    try:
        conn.settimeout(5)
        got = b""
        while b"\r\n\r\n" not in got and len(got) < 65536:
            chunk = conn.recv(4096)
            if not chunk:
                return
            got += chunk
        line = got.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split(" ")
        if len(parts) != 3 or parts[0] != "GET" or not parts[2].startswith("HTTP/1."):
            reply(conn, "400 Bad Request")
            return
        path = parts[1]
        if path.startswith("http://"):
            path = "/" + path.split("/", 3)[3] if path.count("/") >= 3 else "/"
        path = path.split("?", 1)[0]
        REQUESTS.append(line)
        route(conn, path, port)
    except OSError:
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def route(conn, path, port):
    for _ in (0,):
        if path == "/empty.txt":
            if CUE[0] == "probe-404":
                reply(conn, "404 Not Found", b"<html>no probe</html>")
            else:
                reply(conn, "200 OK")
        elif path == "/getAdvertisedGames140.php" or path.startswith("/files/") or path.startswith("/IGPPackages/"):
            if CUE[0] in ("404", "endless-head", "big", "drip", "drop"):
                path = "/missing" if CUE[0] == "404" else "/" + CUE[0]
                return route(conn, path, port)
            name = "config" if path.startswith("/getAdv") else path.split("/", 2)[2]
            full = os.path.join(ROOT[0] or "", name)
            if "/" in name or name in ("", ".", "..") or not os.path.isfile(full):
                reply(conn, "404 Not Found", b"<html>not here</html>")
            else:
                reply(conn, "200 OK", open(full, "rb").read())
        elif path.startswith("/redirect/"):
            n = int(path[len("/redirect/"):] or "0")
            target = "/link" if n <= 1 else "/redirect/%d" % (n - 1)
            reply(conn, "302 Found", b"", ["Location: http://127.0.0.1:%d%s" % (port, target)])
        elif path == "/relative":
            reply(conn, "302 Found", b"", ["Location: /link"])
        elif path == "/bad-location":
            reply(conn, "302 Found", b"", ["Location: ftp://127.0.0.1/link"])
        elif path == "/link":
            reply(conn, "200 OK", b"http://store.example/app/12345")
        elif path == "/link5":
            reply(conn, "200 OK", b"abcde")
        elif path == "/long":
            reply(conn, "200 OK", b"http://store.example/" + b"l" * 279)
        elif path == "/short":
            reply(conn, "200 OK", b"abcd")
        elif path == "/missing":
            reply(conn, "404 Not Found", b"<html>missing</html>")
        elif path == "/endless-head":
            conn.sendall(b"HTTP/1.0 200 OK\r\nX-Pad: " + b"a" * 1000)
        elif path == "/big":
            reply(conn, "200 OK", b"b" * (512 * 1024 + 1))
        elif path == "/drip":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n")
            for _ in range(100):
                conn.sendall(b"d")
                time.sleep(0.2)
        elif path == "/drop":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + b"x" * 500)
        else:
            reply(conn, "404 Not Found", b"<html>no route</html>")


def main():
    listener = [None]
    port = [0]

    def listen():
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", port[0]))
        sock.listen(16)
        port[0] = sock.getsockname()[1]
        listener[0] = sock

        def serve():
            while True:
                try:
                    conn, _ = sock.accept()
                except OSError:
                    return
                threading.Thread(target=handle, args=(conn, port[0]), daemon=True).start()

        threading.Thread(target=serve, daemon=True).start()

    def stop():
        if listener[0] is not None:
            # shutdown wakes the accepting thread; close alone would leave it waiting.
            try:
                listener[0].shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            listener[0].close()
            listener[0] = None

    listen()
    print("port %d" % port[0], flush=True)
    for line in sys.stdin:
        words = line.strip().split(" ", 1)
        if words[0] == "quit":
            break
        if words[0] == "root" and len(words) == 2:
            ROOT[0] = words[1]
        if words[0] == "cue" and len(words) == 2:
            CUE[0] = words[1]
        if words[0] == "requests":
            for r in list(REQUESTS):
                print(r, flush=True)
        if words[0] == "refuse":
            stop()
        if words[0] == "accept" and listener[0] is None:
            listen()
        print("ok", flush=True)
    stop()


if __name__ == "__main__":
    main()

"""The update check of the real game against a real web server on
127.0.0.1: curl fetches /bgz/data.txt and the main menu announces a newer
version only for the first line "3"."""

import http.server
import os
import socket
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from terminal import COLOURS, Game  # noqa: E402

BINARY = os.environ["BGZ_BINARY"]
SOURCE = os.environ["BGZ_SOURCE_DIR"]
NOTICE = "最新版本:v1.1.1(请前往官网更新)"


class Site:
    """A web server on an ephemeral port serving one update file."""

    def __init__(self, body):
        site = self
        self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                site.requests.append(self.path)
                if self.path != "/bgz/data.txt":
                    self.send_error(404)
                    return
                data = body.encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_port}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def dead_url():
    """An address where nothing listens."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return f"http://127.0.0.1:{port}"


class UpdateCheck(unittest.TestCase):
    def menu_after_login(self, url, answer):
        g = Game(BINARY, SOURCE, args=("--site", url, "--fetch-timeout", "5"))
        self.addCleanup(g.close)
        g.wait_for("初始存档码:")
        g.line("#0000")
        g.wait_for("是否允许")
        g.line(answer)
        g.wait_for("请选择想要游玩的章节:", timeout=10)
        g.pump(0.2)
        return g

    def test_first_line_three_announces_a_newer_version(self):
        for body, announced in [("3\n", True), ("3\nnext line\n", True), ("03\n", False),
                                ("3 \n", False), ("", False)]:
            with self.subTest(body=body):
                site = Site(body)
                self.addCleanup(site.close)
                g = self.menu_after_login(site.url, "1")
                self.assertEqual(site.requests, ["/bgz/data.txt"])
                self.assertEqual(NOTICE in g.text(), announced, g.text())
                if announced:
                    self.assertEqual(g.colour_at(NOTICE), COLOURS["light_red"])
                    self.assertIn("当前版本:v1.1-pre2 " + NOTICE, g.text())
                self.assertEqual(g.file("data.txt"), body.encode())

    def test_missing_server_announces_nothing(self):
        g = self.menu_after_login(dead_url(), "1")
        self.assertNotIn(NOTICE, g.text())
        self.assertIsNone(g.file("data.txt"))  # only a good download writes it

    def test_answer_zero_fetches_nothing(self):
        site = Site("3\n")
        self.addCleanup(site.close)
        g = self.menu_after_login(site.url, "0")
        self.assertEqual(site.requests, [])
        self.assertNotIn(NOTICE, g.text())
        self.assertIsNone(g.file("data.txt"))


if __name__ == "__main__":
    unittest.main()

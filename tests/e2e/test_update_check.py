"""The update check of the real game against a real web server on
127.0.0.1: curl fetches /bgz/data.txt and the main menu announces a newer
version only for the first line "3"; nothing of the player's (a curl
configuration, another user's link) turns the check against the player,
and Ctrl+C ends it at once."""

import http.server
import os
import signal
import socket
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from terminal import COLOURS, CTRL_C, LEFT_CTRL, Game, kitty_key  # noqa: E402

BINARY = os.environ["BGZ_BINARY"]
SOURCE = os.environ["BGZ_SOURCE_DIR"]
NOTICE = "最新版本:v1.1.1(请前往官网更新)"


class Site:
    """A web server on an ephemeral port serving one update file."""

    def __init__(self, body, hold=None):
        # hold: an Event; the answer waits until it is set.
        site = self
        self.requests = []
        self.headers = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                site.requests.append(self.path)
                site.headers.append(dict(self.headers))
                if hold is not None:
                    hold.wait()
                if self.path != "/bgz/data.txt":
                    self.send_error(404)
                    return
                data = body.encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                try:
                    self.wfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the game read what it wanted and left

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
    def start(self, url, timeout=5, env=None, replies="da"):
        """The game at the network question."""
        g = Game(BINARY, SOURCE, args=("--site", url, "--fetch-timeout", str(timeout)), env=env, replies=replies)
        self.addCleanup(g.close)
        g.wait_for("初始存档码:")
        g.line("#0000")
        g.wait_for("是否允许")
        return g

    def menu_after_login(self, url, answer, env=None, before=None):
        g = self.start(url, env=env)
        if before:
            before(g)
        g.line(answer)
        g.wait_for("请选择想要游玩的章节:", timeout=10)
        g.pump(0.2)
        return g

    def serve(self, body, hold=None):
        site = Site(body, hold)
        self.addCleanup(site.close)
        return site

    def test_first_line_three_announces_a_newer_version(self):
        for body, announced in [("3\n", True), ("3\nnext line\n", True), ("03\n", False),
                                ("3 \n", False), ("", False)]:
            with self.subTest(body=body):
                site = self.serve(body)
                g = self.menu_after_login(site.url, "1")
                self.assertEqual(site.requests, ["/bgz/data.txt"])
                self.assertEqual(NOTICE in g.text(), announced, g.text())
                if announced:
                    self.assertEqual(g.colour_at(NOTICE), COLOURS["light_red"])
                    self.assertIn("当前版本:v1.1-pre2 " + NOTICE, g.text())
                self.assertEqual(g.file("data.txt"), body.encode())

    def test_a_long_file_is_read_to_its_first_four_kilobytes_and_announces(self):
        body = "3\r\n" + "x" * (1 << 20)
        site = self.serve(body)
        g = self.menu_after_login(site.url, "1")
        self.assertIn(NOTICE, g.text())
        self.assertEqual(g.file("data.txt"), body.encode()[:4096])

    def test_the_players_curl_configuration_is_not_read(self):
        home = tempfile.mkdtemp(prefix="bgz-home-")
        self.addCleanup(lambda: __import__("shutil").rmtree(home, ignore_errors=True))
        with open(os.path.join(home, ".curlrc"), "w") as f:
            f.write('header = "X-From-Curlrc: read"\n')
        site = self.serve("3\n")
        g = self.menu_after_login(site.url, "1", env={"HOME": home, "XDG_CONFIG_HOME": home, "CURL_HOME": home})
        self.assertEqual(site.requests, ["/bgz/data.txt"])
        self.assertNotIn("X-From-Curlrc", site.headers[0])
        self.assertIn(NOTICE, g.text())

    @unittest.skipUnless(os.geteuid() == 0, "needs root, to be a player beside another user")
    def test_another_users_link_named_data_txt_is_not_written(self):
        # Another user's link where the file would go, to a file of the
        # player's and to a name not yet there.
        for existing in (True, False):
            with self.subTest(existing=existing):
                elsewhere = tempfile.mkdtemp(prefix="bgz-elsewhere-")
                self.addCleanup(lambda d=elsewhere: __import__("shutil").rmtree(d, ignore_errors=True))
                target = os.path.join(elsewhere, "keys")
                if existing:
                    with open(target, "w") as f:
                        f.write("the player's own\n")

                def plant(g):
                    link = os.path.join(g.dir, "data.txt")
                    os.symlink(target, link)
                    os.lchown(link, 65534, 65534)

                site = self.serve("3\n")
                g = self.menu_after_login(site.url, "1", before=plant)
                self.assertIn(NOTICE, g.text())  # the answer counts; only the file is refused
                self.assertTrue(os.path.islink(os.path.join(g.dir, "data.txt")))
                if existing:
                    with open(target) as f:
                        self.assertEqual(f.read(), "the player's own\n")
                else:
                    self.assertFalse(os.path.exists(target))
                self.assertEqual(sorted(os.listdir(g.dir)), ["data.txt", "strings"])

    def test_ctrl_c_or_an_ending_signal_during_the_download_ends_the_game_and_curl_at_once(self):
        # The server holds its answer until the test ends, far past the
        # game's end; the download's own limit is a minute away. Ctrl+C as
        # a plain terminal sends it and as the keyboard protocol does, and
        # the signals of a closed window and of kill.
        kitty_ctrl_c = kitty_key(LEFT_CTRL, 4) + kitty_key(ord("c"), 4)
        cases = [("da", CTRL_C, 130), ("kitty", kitty_ctrl_c, 130),
                 ("da", signal.SIGHUP, -signal.SIGHUP), ("da", signal.SIGTERM, -signal.SIGTERM)]
        for replies, end, status in cases:
            with self.subTest(replies=replies, end=end):
                held = threading.Event()
                site = self.serve("3\n", hold=held)
                self.addCleanup(held.set)  # before the server closes
                g = self.start(site.url, timeout=60, replies=replies)
                g.line("1")
                for _ in range(200):
                    if site.requests:
                        break
                    g.pump(0.05)
                self.assertEqual(site.requests, ["/bgz/data.txt"])
                with open(f"/proc/{g.pid}/task/{g.pid}/children") as f:
                    children = [int(p) for p in f.read().split()]
                self.assertEqual(len(children), 1)
                if isinstance(end, bytes):
                    g.send(b"ab" + end, settle=0)  # keys before it change nothing
                else:
                    os.kill(g.pid, end)
                self.assertEqual(g.exit_code(timeout=30), status)
                self.assertFalse(held.is_set())  # ended while the answer was still held back
                self.assertTrue(g.raw.endswith(b"\x1b[?1049l"), g.raw[-80:])
                for _ in range(100):  # a killed curl is reaped by init
                    try:
                        os.kill(children[0], 0)
                    except ProcessLookupError:
                        break
                    time.sleep(0.05)
                with self.assertRaises(ProcessLookupError):
                    os.kill(children[0], 0)  # curl is gone, not left running

    def test_missing_server_announces_nothing(self):
        g = self.menu_after_login(dead_url(), "1")
        self.assertNotIn(NOTICE, g.text())
        self.assertIsNone(g.file("data.txt"))  # only a good download writes it

    def test_answer_zero_fetches_nothing(self):
        site = self.serve("3\n")
        g = self.menu_after_login(site.url, "0")
        self.assertEqual(site.requests, [])
        self.assertNotIn(NOTICE, g.text())
        self.assertIsNone(g.file("data.txt"))


if __name__ == "__main__":
    unittest.main()

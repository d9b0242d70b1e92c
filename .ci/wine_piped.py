"""Plays the Windows build under Wine with its standard input and output
pipes, as a script would: keys without releases, as a terminal's bytes
come. Keys pressed within the chord window act together, and a burst of
keys counts only for its last ones, as in a terminal on POSIX.

Run by .ci/windows.sh with BGZ_WINE (the wine64 loader) and BGZ_EXE (the
unpacked bgz.exe) in the environment."""

import os
import subprocess
import tempfile
import threading
import time
import unittest

MAIN_MENU = "请选择想要游玩的章节:"
CONSOLE_PAGE1 = "控制台(第1页)"
CONSOLE_PAGE2 = "剧情显示调节"
CHOSEN = "(已选择)"
CHAPTER1 = "开始冒险吧!"
SAVED = "修改已生效"


class PipedGame:
    """bgz.exe with pipes for standard input and output, its output (GBK)
    read as it comes."""

    def __init__(self, *args):
        self.dir = tempfile.mkdtemp(prefix="bgz-wine-piped-")
        self.proc = subprocess.Popen(
            [os.environ["BGZ_WINE"], os.environ["BGZ_EXE"], *args],
            cwd=self.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.raw = b""
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            chunk = self.proc.stdout.read1(65536)
            with self.lock:
                if not chunk:
                    self.ended = True
                    self.lock.notify_all()
                    return
                self.raw += chunk
                self.lock.notify_all()

    def text(self):
        with self.lock:
            return self.raw.decode("gbk", errors="replace")

    def mark(self):
        return len(self.text())

    def wait_for(self, needle, since=0, timeout=60):
        deadline = time.monotonic() + timeout
        with self.lock:
            while needle not in self.raw.decode("gbk", errors="replace")[since:]:
                left = deadline - time.monotonic()
                if left <= 0 or getattr(self, "ended", False):
                    raise AssertionError(f"{needle!r} never came; the output since:\n"
                                         + self.raw.decode("gbk", errors="replace")[since:])
                self.lock.wait(left)

    def send(self, data):
        self.proc.stdin.write(data.encode("gbk") if isinstance(data, str) else data)
        self.proc.stdin.flush()

    def log_in(self):
        self.wait_for("初始存档码:", timeout=120)  # Wine's first start is slow
        mark = self.mark()
        self.send("#0000\n")
        self.send("0\n")
        self.wait_for(MAIN_MENU, mark)

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=60)
        self.proc.stdout.close()


class PipedKeys(unittest.TestCase):
    def game(self, window):
        g = PipedGame("--chord-window", window)
        self.addCleanup(g.close)
        g.log_in()
        return g

    def test_keys_within_the_chord_window_act_together(self):
        # '1' then 'D' 20 ms later on the console's first page: together,
        # '1' is tested first and decides (page 1 stays); apart, D then
        # turns the page.
        for window, together in (("100", True), ("0", False)):
            with self.subTest(window=window):
                g = self.game(window)
                mark = g.mark()
                g.send(b"\x05")  # Ctrl+E
                g.wait_for(CONSOLE_PAGE1, mark)
                mark = g.mark()
                g.send("1")
                time.sleep(0.02)  # the second finger
                g.send("d")
                g.wait_for(CHOSEN, mark)
                if not together:
                    g.wait_for(CONSOLE_PAGE2, mark)
                before_b = g.mark()
                g.send("b")
                g.wait_for(MAIN_MENU, before_b)
                pair = g.text()[mark:before_b]
                self.assertEqual(CONSOLE_PAGE2 not in pair, together, pair)

    def test_a_burst_of_keys_counts_only_for_its_last_ones(self):
        # '0' would save; a hundred keys the main menu does not answer push
        # it out of the burst, and only the '1' at its end counts.
        g = self.game("20")
        mark = g.mark()
        g.send("0" + "x" * 100 + "1")
        g.wait_for(CHAPTER1, mark)
        self.assertNotIn(SAVED, g.text()[mark:])
        self.assertFalse(os.path.exists(os.path.join(g.dir, "userdata.txt")))
        # Within the cap, the '0' counts: ten keys after it leave it in.
        mark = g.mark()
        g.send("b")
        g.wait_for(MAIN_MENU, mark)
        mark = g.mark()
        g.send("0" + "x" * 10)
        g.wait_for(SAVED, mark)
        self.assertTrue(os.path.exists(os.path.join(g.dir, "userdata.txt")))

if __name__ == "__main__":
    unittest.main(verbosity=2)

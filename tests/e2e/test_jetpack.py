"""The jet pack in a real terminal: W held rises, W let go falls, with the
kitty keyboard protocol and without it."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from terminal import CTRL_Z, Game, kitty_key, kitty_skip, kitty_tap  # noqa: E402

BINARY = os.environ["BGZ_BINARY"]
SOURCE = os.environ["BGZ_SOURCE_DIR"]
W = ord("w")


class JetPack(unittest.TestCase):
    def start(self, replies, tap, skip):
        """Logs in, opens level 8, skips its story and starts the flight."""
        began = time.time()
        g = Game(BINARY, SOURCE, replies=replies)
        self.addCleanup(g.close)
        g.wait_for("初始存档码:", timeout=3)
        self.startup = time.time() - began
        g.line("#0000")
        g.wait_for("是否允许")
        g.line("0")
        g.wait_for("请选择想要游玩的章节:")
        tap(g, "2")
        g.wait_for("开始冒险吧!")
        tap(g, "4")
        g.wait_for("你来到了一个管道中", timeout=8)
        skip(g)
        g.wait_for("累计里程:0")
        self.assertEqual(self.player_row(g), 6)
        tap(g, "x")  # any key starts the flight
        return g

    @staticmethod
    def player_row(g):
        pos = g.find("我")
        return None if pos is None else pos[0] - 2  # under the hint and the mileage

    def rows_until(self, g, done, timeout, send=None, every=0.03):
        """Samples the player's row (each change once) until done(rows) or
        the timeout; send() is called every `every` seconds, as a held
        key's events."""
        rows, end = [], time.time() + timeout
        while time.time() < end and not done(rows):
            if send:
                send()
            g.pump(every)
            row = self.player_row(g)
            if row is not None and (not rows or rows[-1] != row):
                rows.append(row)
        return rows

    def rise_then_fall(self, g, hold, release):
        falling = self.rows_until(g, lambda r: r and r[-1] >= 10, 1.0)
        self.assertTrue(falling and falling[-1] >= 10, f"never fell: {falling}")
        low = falling[-1]
        rising = self.rows_until(g, lambda r: r and r[-1] <= low - 2, 1.0, send=hold)
        release()
        self.assertTrue(rising and min(rising) <= low - 2, f"W held but no rise: {falling} {rising}")
        top = rising[-1]
        after = self.rows_until(g, lambda r: r and r[-1] >= top + 2, 1.0)
        self.assertTrue(after and after[-1] >= top + 2, f"W let go but no fall: {rising} {after}")
        return rising, after

    def test_kitty_terminal_rises_while_w_is_held_and_falls_after_release(self):
        tap, skip = kitty_tap, kitty_skip

        g = self.start("kitty", tap, skip)
        self.assertIn(b"\x1b[>11u", g.raw)  # the protocol was pushed
        pressed = []

        def hold():
            os.write(g.fd, kitty_key(W, event=2 if pressed else 1))
            pressed.append(1)

        rising, after = self.rise_then_fall(g, hold, lambda: os.write(g.fd, kitty_key(W, event=3)))
        # Exact releases: once let go it falls one row a frame, no more rises
        # past the frame in flight.
        self.assertEqual(after[1:], sorted(after[1:]), after)

    def test_terminal_without_the_protocol_starts_promptly_and_flies_on_key_repeat(self):
        def tap(g, ch):
            g.send(ch, settle=0.15)

        def skip(g):
            g.send(CTRL_Z)

        g = self.start(None, tap, skip)
        self.assertLess(self.startup, 2.0)  # no answer costs only a short bound
        self.assertNotIn(b"\x1b[>11u", g.raw)
        # The terminal repeats a held W every 30 ms; letting go stops them.
        self.rise_then_fall(g, lambda: os.write(g.fd, b"w"), lambda: None)


if __name__ == "__main__":
    unittest.main()

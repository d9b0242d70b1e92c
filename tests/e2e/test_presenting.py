"""Frames that send only what changed: after many moves the terminal shows
exactly what a whole redraw of the same frame shows, and a resize or SIGCONT
redraws whole."""

import fcntl
import os
import signal
import struct
import sys
import termios
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from terminal import CTRL_E, ColourScreen, Game, enter_level_one, enter_main_menu  # noqa: E402

import pyte  # noqa: E402

BINARY = os.environ["BGZ_BINARY"]
SOURCE = os.environ["BGZ_SOURCE_DIR"]

# Level 1 from the start cell towards the door and a little back.
MOVES = "SSS" + "DDDDD" + "S" + "DD" + "AA" + "DD" + "SS" + "W" + "S"
SYNC_ON = b"\x1b[?2026h"
HOME = b"\x1b[H"


def cells(screen):
    """Every cell's glyph and colour, row by row (a blank shows no colour)."""
    def cell(c):
        return (c.data, c.fg if c.data.strip() else None)
    return [[cell(screen.buffer[y][x]) for x in range(screen.columns)] for y in range(screen.lines)]


class Presenting(unittest.TestCase):
    def setUp(self):
        self.game = Game(BINARY, SOURCE)
        self.addCleanup(self.game.close)

    def enter_main_menu(self):
        enter_main_menu(self.game)

    def enter_level_one(self):
        enter_level_one(self.game)

    def move(self, key):
        """One move; the bytes of its frame."""
        g = self.game
        mark = len(g.raw)
        g.send(key, settle=0)
        for _ in range(40):  # a bound: a move into a wall changes nothing
            if b"\x1b[?2026l" in g.raw[mark:]:
                break
            g.pump(0.05)
        return g.raw[mark:]

    def whole_redraw(self, cause, cols=100, rows=40):
        """The bytes of the redraw that cause() brings, on a screen of its own."""
        g = self.game
        mark = len(g.raw)
        cause()
        while b"\x1b[?2026l" not in g.raw[mark:]:
            g.pump(0.05)
        g.pump(0.1)
        redraw = g.raw[mark:]
        fresh = ColourScreen(cols, rows)
        pyte.ByteStream(fresh).feed(redraw)
        return redraw, fresh

    def test_screen_after_many_diffed_moves_is_the_whole_frame(self):
        g = self.game
        self.enter_level_one()
        whole_sizes, diff_sizes = [], []
        for key in MOVES:
            frame = self.move(key)
            # A whole frame ends each of its rows with an erase.
            (whole_sizes if frame.count(b"\x1b[K") > 5 else diff_sizes).append(len(frame))
        # Every move but the first few is sent as its changes alone.
        self.assertGreaterEqual(len(diff_sizes), len(MOVES) - 2, (whole_sizes, diff_sizes))
        self.assertLess(max(diff_sizes), 200, diff_sizes)
        redraw, fresh = self.whole_redraw(lambda: os.kill(g.pid, signal.SIGCONT))
        self.assertTrue(redraw.startswith(SYNC_ON + HOME), redraw[:40])
        self.assertIn("墙".encode(), redraw)
        self.assertEqual(cells(fresh), cells(g.screen))

    def test_every_screen_after_its_changes_is_the_whole_frame(self):
        # Screens that change a mark, a line or the whole page, each frame
        # set against a whole redraw of it.
        g = self.game
        self.enter_main_menu()
        steps = [CTRL_E, "1", "3", "2", "D", "1", "Y", "0", "N", "A", "B", "S", "x", "9", "x"]
        for key in steps:
            self.move(key)
            _, fresh = self.whole_redraw(lambda: os.kill(g.pid, signal.SIGCONT))
            self.assertEqual(cells(fresh), cells(g.screen), f"after {key!r}:\n{g.text()}")

    def test_resize_redraws_the_whole_frame(self):
        g = self.game
        self.enter_level_one()
        for key in MOVES[:6]:
            self.move(key)
        def resize():
            g.screen.resize(40, 110)
            fcntl.ioctl(g.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 110, 0, 0))

        redraw, fresh = self.whole_redraw(resize, cols=110)
        self.assertTrue(redraw.startswith(SYNC_ON + HOME), redraw[:40])
        self.assertEqual(cells(fresh), cells(g.screen))
        # And the moves after it are changes again, drawn right.
        for key in MOVES[6:10]:
            self.assertLess(len(self.move(key)), 200)
        _, fresh = self.whole_redraw(lambda: os.kill(g.pid, signal.SIGCONT), cols=110)
        self.assertEqual(cells(fresh), cells(g.screen))


if __name__ == "__main__":
    unittest.main()

"""One black background: every cell of the terminal is black from the
first frame on, whatever the terminal's own background and whatever the
screen before, on a terminal that erases in the colour in force and on
one that erases in its own (TERM=screen)."""

import fcntl
import os
import struct
import sys
import termios
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from terminal import (CTRL_E, BackgroundEraseScreen, ColourScreen, Game, OwnColourEraseScreen,  # noqa: E402
                      enter_main_menu)

BINARY = os.environ["BGZ_BINARY"]
SOURCE = os.environ["BGZ_SOURCE_DIR"]
# pyte itself erases in the colour in force only the cells it has written.
# A terminal the system knows nothing of may erase in its own colour.
TERMINALS = [("xterm-256color", BackgroundEraseScreen), ("screen", OwnColourEraseScreen), ("screen", ColourScreen),
             ("bgz-no-such-terminal", OwnColourEraseScreen)]


def cells(screen):
    """Every cell: its glyph, its colour where it shows one, its background."""
    return [[(c.data, c.fg if c.data.strip() else None, c.bg)
             for c in (screen.buffer[y][x] for x in range(screen.columns))] for y in range(screen.lines)]


def not_black(snap):
    return [(y, x) for y, row in enumerate(snap) for x, cell in enumerate(row) if cell[2] != "black"]


class Background(unittest.TestCase):
    def test_the_main_menu_after_the_login_and_after_the_achievements_is_the_same_and_all_black(self):
        for term, screen in TERMINALS:
            with self.subTest(term=term, screen=screen.__name__):
                g = Game(BINARY, SOURCE, env={"TERM": term}, screen=screen)
                self.addCleanup(g.close)
                g.wait_for("初始存档码:")
                self.assertEqual(not_black(cells(g.screen)), [], g.text())
                enter_main_menu(g)
                g.pump(0.2)
                after_login = cells(g.screen)
                g.send("9")
                g.wait_for("按任意键返回首页")
                self.assertEqual(not_black(cells(g.screen)), [], g.text())
                g.send("x")
                g.wait_for("请选择想要游玩的章节:")
                g.pump(0.2)
                after_achievements = cells(g.screen)
                self.assertEqual(not_black(after_login), [])
                self.assertEqual(after_login, after_achievements)

    def test_a_notice_box_and_a_resize_leave_no_cell_in_the_terminals_colour(self):
        for term, screen in TERMINALS:
            with self.subTest(term=term, screen=screen.__name__):
                g = Game(BINARY, SOURCE, env={"TERM": term}, screen=screen)
                self.addCleanup(g.close)
                enter_main_menu(g)
                g.send(CTRL_E)
                g.wait_for("控制台(第1页)")
                g.send("4")  # not made yet: a notice box over the page
                g.wait_for("[确定]")
                g.send("\r")
                g.wait_for("控制台(第1页)")
                g.pump(0.2)
                self.assertEqual(not_black(cells(g.screen)), [], g.text())
                g.screen.resize(44, 110)
                fcntl.ioctl(g.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 44, 110, 0, 0))
                g.pump(0.5)
                self.assertEqual(not_black(cells(g.screen)), [], g.text())


if __name__ == "__main__":
    unittest.main()

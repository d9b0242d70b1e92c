"""Plays the Windows build under Wine in a pseudo-terminal, as a player
would: the main menu and its screens, then level 1 from its story to the
coins, the story skipped with Ctrl+Z. Wine turns the terminal's bytes into
console key records, which is all the game reads its keys from.

Run by .ci/windows.sh with BGZ_BINARY (a script that starts bgz.exe under
Wine) and BGZ_SOURCE_DIR in the environment."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ["BGZ_SOURCE_DIR"], "tests", "e2e"))
from terminal import COLOURS, CTRL_C, CTRL_Z  # noqa: E402
from test_play import Play  # noqa: E402

LEVEL_HINT = "尝试着使用W,A,S,D控制角色进入大门吧!"


class WindowsBuild(Play):
    """The end-to-end tests' game and login, with plays of their own: Wine
    draws through its own console, so the terminal tests' checks of the
    alternate screen and of plain white (Wine's default colour) do not
    apply. Only the play_ methods run."""

    def setUp(self):
        super().setUp()
        self.game.wait_for("初始存档码:", timeout=60)  # Wine's first start is slow

    def play_main_menu_shop_notices_console_and_save(self):
        g = self.game
        self.login("Fd110")
        self.assertIn("第二章节:暂未解锁(4/7)", g.text())
        self.assertEqual(g.colour_at("第一章节:矩阵探秘"), COLOURS["light_red"])
        g.send("S")
        g.wait_for("嘟啾的良心商店-童叟无欺")
        self.assertIn("剩余金币:60", g.text())
        g.send("x")
        g.wait_for("请选择想要游玩的章节:")
        g.send(CTRL_Z)
        g.wait_for("游戏动态（第1页）")
        g.send("D")
        g.wait_for("游戏动态（第2页）")
        g.send("x")
        g.wait_for("请选择想要游玩的章节:")
        self.choose_hard_in_the_console()
        g.send("0")
        g.wait_for("修改已生效:Fd110")
        self.assertEqual(g.file("userdata.txt"), b"Fd110")
        # Ctrl+C ends the game as Windows ends a console program on it
        # (STATUS_CONTROL_C_EXIT, whose low byte Wine gives as the status),
        # with the cursor shown again.
        g.send(CTRL_C)
        self.assertEqual(g.exit_code(timeout=10), 0xC000013A & 0xFF)
        self.assertIn(b"\x1b[?25h", g.raw[-100:])

    def play_level_one_from_its_story_to_the_coins(self):
        g = self.game
        self.login()
        g.send("1")
        g.wait_for("第一关:初探矩阵(冒险中)")
        g.send("4")
        g.wait_for("你重重摔落在地上", timeout=15)  # after the 3 s countdown
        g.send(CTRL_Z)
        g.wait_for("按任意键继续游戏")
        self.assertNotIn("通道中 你不禁联想到", g.text().replace("\n", " "))  # skipped, not told
        # The key that skipped the story answers nothing after it.
        g.pump(1.0)
        self.assertNotIn(LEVEL_HINT, g.text())
        g.send("x")
        g.wait_for(LEVEL_HINT)
        self.assertEqual(g.colour_at("墙"), COLOURS["light_green"])
        self.walk_level_one_to_the_coins(timeout=40)
        g.send("x")
        g.wait_for("请选择想要游玩的章节:")
        g.send("1")
        g.wait_for("第二关:千万别手欠!(冒险中)")


if __name__ == "__main__":
    loader = unittest.TestLoader()
    loader.testMethodPrefix = "play_"
    result = unittest.TextTestRunner(verbosity=2).run(loader.loadTestsFromTestCase(WindowsBuild))
    sys.exit(0 if result.wasSuccessful() else 1)

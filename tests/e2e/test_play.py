"""The real game in a terminal, played as a player plays it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from terminal import COLOURS, CTRL_C, CTRL_E, CTRL_Z, Game, walk  # noqa: E402

BINARY = os.environ["BGZ_BINARY"]
SOURCE = os.environ["BGZ_SOURCE_DIR"]

# Level 1 from the start cell to the door, then (normal: thrown to (7, 5))
# straight back: S, then A four times.
TO_THE_DOOR = "SSS" + "DDDDD" + "S" + "DD" + "SS" + "AAA" + "S" + "AAAA"
STRAIGHT_BACK = "S" + "AAAA"


class Play(unittest.TestCase):
    def setUp(self):
        self.game = Game(BINARY, SOURCE)
        self.addCleanup(self.game.close)

    def login(self, code=None, network="0"):
        g = self.game
        g.wait_for("初始存档码:")
        if code is None:
            row = g.text().split("初始存档码:")[1]
            code = row.split()[0]
        g.line(code)
        g.wait_for("是否允许游戏访问您的网络?(0否/1是)")
        g.line(network)
        g.wait_for("请选择想要游玩的章节:")
        return code

    def keys(self, letters):
        walk(self.game, letters)

    def walk_level_one_to_the_coins(self, timeout=20):
        """From level 1's first frame: to the locked door, straight back to
        the start, and the first pass's coins and save."""
        g = self.game
        self.keys(TO_THE_DOOR)
        g.wait_for("你没有钥匙打不开门")
        self.keys(STRAIGHT_BACK)
        g.wait_for("你生气极了", timeout=timeout / 4)
        g.wait_for("恭喜获得:[金币]x10", timeout=timeout)
        self.assertEqual(g.file("userdata.txt"), b"Aa000")

    def choose_hard_in_the_console(self):
        """From the main menu: the console, hard, and back to the menu."""
        g = self.game
        g.send(CTRL_E)
        g.wait_for("控制台(第1页)")
        g.send("3")
        g.wait_for("3.困难模式(已选择)")
        g.send("B")
        g.wait_for("请选择想要游玩的章节:")

    def test_new_game_through_level_one_on_normal(self):
        g = self.game
        code = self.login()
        self.assertEqual(len(code), 5)
        self.assertEqual(g.colour_at("新"), COLOURS["yellow"])
        self.assertEqual(g.colour_at("第一章节:矩阵探秘(冒险中)"), COLOURS["light_red"])
        g.send("1")
        g.wait_for("第一关:初探矩阵(冒险中)")
        self.assertEqual(g.colour_at("第一关:初探矩阵(冒险中)"), COLOURS["light_red"])
        g.send("4")
        g.wait_for("普通模式")
        self.assertEqual(g.colour_at("普通模式"), COLOURS["yellow"])
        g.wait_for("你重重摔落在地上", timeout=8)  # the story types itself
        self.assertEqual(g.colour_at("你重重摔落在地上"), COLOURS["light_magenta"])
        g.send(CTRL_Z)  # skip the rest
        g.wait_for("按任意键继续游戏")
        g.send("x")
        g.wait_for("尝试着使用W,A,S,D控制角色进入大门吧!")
        self.assertEqual(g.colour_at("墙"), COLOURS["light_green"])
        self.assertEqual(g.colour_at("我"), COLOURS["plain_white"])
        self.walk_level_one_to_the_coins()
        self.assertEqual(g.colour_at("恭喜获得"), COLOURS["dark_yellow"])
        g.send("x")
        g.wait_for("请选择想要游玩的章节:")
        g.send("1")
        g.wait_for("第二关:千万别手欠!(冒险中)")
        self.assertEqual(g.colour_at("第一关:初探矩阵"), COLOURS["light_green"])

    def test_typed_code_restores_the_state_and_shop_and_notices_open(self):
        g = self.game
        self.login("Fd110")
        self.assertIn("第二章节:暂未解锁(4/7)", g.text())
        g.send("S")
        g.wait_for("嘟啾的良心商店-童叟无欺")
        self.assertIn("剩余金币:60", g.text())
        self.assertEqual(g.colour_at("商品1:[能量弹枪]"), COLOURS["light_cyan"])
        g.send("x")
        g.wait_for("请选择想要游玩的章节:")
        g.send(CTRL_Z)
        g.wait_for("按任意键返回首页")
        g.send("D")
        g.wait_for("按任意键返回首页")
        g.send("x")
        g.wait_for("请选择想要游玩的章节:")
        g.send("0")
        g.wait_for("修改已生效:Fd110")
        self.assertEqual(g.file("userdata.txt"), b"Fd110")

    def test_console_difficulty_reaches_the_intro_screen(self):
        g = self.game
        self.login()
        self.choose_hard_in_the_console()
        g.send("1")
        g.wait_for("开始冒险吧!")
        g.send("4")
        g.wait_for("困难模式")
        self.assertEqual(g.colour_at("困难模式"), COLOURS["light_red"])
        self.assertIn("综合难度:1.0 坑人指数:0.6", g.text())

    def test_ctrl_c_leaves_and_restores_the_terminal(self):
        g = self.game
        self.login()
        g.send(CTRL_C)
        self.assertIsNotNone(g.exit_code())
        self.assertTrue(g.raw.rstrip().endswith(b"\x1b[?1049l") or b"\x1b[?1049l" in g.raw[-200:])
        self.assertIn(b"\x1b[?25h", g.raw[-200:])

    def test_malformed_code_stops_with_status_one(self):
        g = self.game
        g.wait_for("初始存档码:")
        g.line("#h000")
        g.wait_for("读入存档码错误,代码:0x01")
        self.assertEqual(g.colour_at("读入存档码错误"), COLOURS["light_red"])
        self.assertEqual(g.exit_code(), 1)


if __name__ == "__main__":
    unittest.main()

"""Recorded in a terminal, replayed in a terminal: the real binary with
--record, then --replay, and every frame the player saw comes back in the
same order, cell for cell and colour for colour."""

import os
import sys
import time
import unittest

import pyte

sys.path.insert(0, os.path.dirname(__file__))
from terminal import (CTRL_C, CTRL_E, CTRL_Z, SYNC_END, BackgroundEraseScreen, Game,  # noqa: E402
                      enter_level_one, enter_main_menu, kitty_key, kitty_skip, kitty_tap, walk)

BINARY = os.environ["BGZ_BINARY"]
SOURCE = os.environ["BGZ_SOURCE_DIR"]
COLS, ROWS = 100, 40


def frames(raw):
    """The distinct screens a terminal showed at the end of each presented
    frame, in order: each cell's glyph, its colour where it shows one, and
    its background."""
    screen = BackgroundEraseScreen(COLS, ROWS)
    stream = pyte.ByteStream(screen)
    out = []
    # Up to the way out (leaving the alternate screen); a frame drawn on
    # (a story, the replay's last word) adds to it without a frame's end.
    leave = raw.rfind(b"\x1b[?1049l")
    body = raw[:leave] if leave >= 0 else raw
    # pyte knows no keyboard-protocol modes and would print their final u.
    for mode in (b"\x1b[>11u", b"\x1b[<u"):
        body = body.replace(mode, b"")
    pieces = body.split(SYNC_END)
    for piece in pieces:
        stream.feed(piece + SYNC_END)
        snap = tuple(
            tuple((c.data, c.fg if c.data.strip() else None, c.bg) for c in (screen.buffer[y][x] for x in range(COLS)))
            for y in range(ROWS))
        if not out or out[-1] != snap:
            out.append(snap)
    return out


def text(snap):
    return "\n".join("".join(d for d, *_ in row).rstrip() for row in snap).rstrip()


class Replay(unittest.TestCase):
    def record(self, play, replies="da"):
        """Plays with --record, ends with Ctrl+C; the recording's bytes and
        the frames shown."""
        g = Game(BINARY, SOURCE, args=("--record", "run.bgzr"), replies=replies)
        self.addCleanup(g.close)
        play(g)
        g.send(CTRL_C)
        self.assertEqual(g.exit_code(), 130)
        data = g.file("run.bgzr")
        self.assertIsNotNone(data)
        return data, frames(g.raw)

    def replay(self, data, recorded, faster=True):
        """Replays the bytes in another terminal (at 8x) and compares."""
        g = Game(BINARY, SOURCE, args=("--replay", "run.bgzr"))
        self.addCleanup(g.close)
        with open(os.path.join(g.dir, "run.bgzr"), "wb") as f:
            f.write(data)
        g.wait_for("新")
        if faster:
            for _ in range(3):
                g.send("+", settle=0.05)
        g.wait_for("录像播放完毕,按任意键退出", timeout=120)
        g.send("x")
        self.assertEqual(g.exit_code(), 0)
        self.assertEqual(sorted(os.listdir(g.dir)), ["run.bgzr", "strings"])  # nothing written
        shown = frames(g.raw)
        self.assertIn("录像播放完毕", text(shown[-1]))
        # The replay's last word stands under the run's last frame, on a row
        # of its own; without it the frames are the run's, one for one.
        blank = ((" ", None, "black"),) * COLS
        last = tuple(blank if "录像播放完毕" in "".join(d for d, *_ in row) else row for row in shown[-1])
        run = shown[:-1] if shown[:-1] and shown[-2] == last else shown[:-1] + [last]
        for i, (a, b) in enumerate(zip(recorded, run)):
            self.assertEqual(a, b, f"frame {i} differs:\n{text(a)}\n-- replayed --\n{text(b)}")
        self.assertEqual(len(run), len(recorded))
        return shown

    def test_level_one_to_its_coins(self):
        def play(g):
            enter_level_one(g)
            walk(g, "SSSDDDDDSDDSSAAASAAAA")
            g.wait_for("你没有钥匙打不开门")
            walk(g, "SAAAA")
            g.wait_for("恭喜获得:[金币]x10", timeout=20)
            g.send("x")
            g.wait_for("请选择想要游玩的章节:")

        data, recorded = self.record(play)
        print(f"\nlevel 1, login to the coins: {len(data)} bytes", file=sys.stderr)
        self.replay(data, recorded)

    def test_level_three_on_hard_draws_the_same_clues(self):
        clue = {}

        def play(g):
            enter_main_menu(g, "Fd110")  # level 3 open
            g.send(CTRL_E)
            g.wait_for("控制台(第1页)")
            g.send("3")
            g.wait_for("3.困难模式(已选择)")
            g.send("B")
            g.wait_for("请选择想要游玩的章节:")
            g.send("1")
            g.wait_for("开始冒险吧!")
            g.send("6")
            g.wait_for("你在起点处发现一张纸条", timeout=8)
            walk(g, "DD")
            # Push until the wall to the right opens (its count is drawn).
            start = g.find("我")
            pushes = 0
            while g.find("我") == start and pushes < 12:
                walk(g, "D")
                pushes += 1
            walk(g, "DDDSSAAAASSDDDSDDDD")
            g.wait_for("朵小花")
            line = g.text().split("你在地上发现了")[1]
            clue["flowers"] = int(line.split("朵")[0])
            clue["pushes"] = pushes
            walk(g, "AAAAWAAASDSSSAASA")
            g.wait_for("请输入密码!", timeout=15)
            g.wait_line_input()
            g.line(str(100 + 10 * pushes + clue["flowers"]))
            g.wait_for("按任意键返回", timeout=15)
            self.assertIn("你输完密码,石头上突然出现一条裂痕", g.text())

        data, recorded = self.record(play)
        self.assertTrue(any("你输完密码,石头上突然出现一条裂痕" in text(f) for f in recorded))
        shown = self.replay(data, recorded)
        self.assertTrue(any(f"发现了{clue['flowers']}朵小花" in text(f) for f in shown))

    def fly(self, replies, tap, skip, hold, release):
        def play(g):
            enter_main_menu(g, "#0000")
            tap(g, "2")
            g.wait_for("开始冒险吧!")
            tap(g, "4")
            g.wait_for("你来到了一个管道中", timeout=8)
            skip(g)
            g.wait_for("累计里程:0")
            tap(g, "x")  # the flight starts
            # W held for a moment, then let go, over and over: about level.
            # Once the flight is over, the hand leaves the keys: a key
            # pressed during the story would count for the wait after it.
            def flying():
                return "累计里程:" in g.text()
            for _ in range(8):
                end = time.time() + 0.08
                while time.time() < end and flying():
                    hold(g)
                    g.pump(0.03)
                release(g)
                g.pump(0.2)
                if not flying():
                    break
            g.wait_for("按任意键返回首页", timeout=20)  # fallen to the floor
            tap(g, "x")
            g.wait_for("请选择想要游玩的章节:")

        # The flight is played live by a hand on a timer, and a loaded
        # machine can make it crash early: a flight too short to say much
        # is flown again, up to three times.
        for _ in range(3):
            data, recorded = self.record(play, replies)
            flight = [f for f in recorded if "累计里程:" in text(f)]
            if len(flight) > 20:
                break
        self.assertGreater(len(flight), 20)
        print(f"\nlevel 8 ({replies}), {len(flight)} frames: {len(data)} bytes", file=sys.stderr)
        self.replay(data, recorded, faster=False)  # at the game's own pace

    def test_level_eight_in_a_kitty_terminal(self):
        pressed = []

        tap, skip = kitty_tap, kitty_skip

        def hold(g):
            os.write(g.fd, kitty_key(ord("w"), event=2 if pressed else 1))
            pressed.append(1)

        self.fly("kitty", tap, skip, hold, lambda g: os.write(g.fd, kitty_key(ord("w"), event=3)))

    def test_level_eight_in_a_plain_terminal(self):
        self.fly(None, lambda g, ch: g.send(ch, settle=0.15), lambda g: g.send(CTRL_Z),
                 lambda g: os.write(g.fd, b"w"), lambda g: None)


if __name__ == "__main__":
    unittest.main()


class RefusedFiles(unittest.TestCase):
    """Files a replay refuses: one line on standard error, status 2, and
    the terminal never taken."""

    def test_each_gets_its_line_and_status_two(self):
        import subprocess
        import tempfile
        with tempfile.TemporaryDirectory() as d:
            cases = {
                "empty": (b"", "文件是空的,不是录像"),
                "png": (b"\x89PNG\r\n\x1a\n" + b"\0" * 64, "不是蹦蹦怪盒子的录像"),
                "header": (b"BGZR\x01\x09v1.1", "文件头不完整"),
                "format": (b"BGZR\x07", "录像格式为 7,本游戏只能读格式 1"),
                "huge": (b"BGZR" + b"\0" * (5 << 20), "文件太大,不是录像"),
            }
            for name, (data, why) in cases.items():
                path = os.path.join(d, name)
                with open(path, "wb") as f:
                    f.write(data)
                r = subprocess.run([BINARY, "--replay", path], capture_output=True, timeout=20)
                self.assertEqual(r.returncode, 2, name)
                self.assertEqual(r.stderr.decode(), f"bgz: {path}: {why}\n", name)
            r = subprocess.run([BINARY, "--replay", os.path.join(d, "missing")], capture_output=True, timeout=20)
            self.assertEqual(r.returncode, 2)
            self.assertEqual(r.stderr.decode().count("\n"), 1)

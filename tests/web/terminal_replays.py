"""The terminal's half of the browser tests of replays: the real binary in
a pseudo-terminal of the page's size (80 x 31), read by pyte.

    terminal_replays.py record FILE   plays level 1 to its coins with
                                      --record FILE, then quits (Ctrl+C)
    terminal_replays.py replay FILE   shows FILE with --replay to its end

Either prints the terminal's last screen as JSON: {"screen": [rows]}.
BGZ_BINARY is the game, BGZ_SOURCE_DIR the checkout."""

import contextlib
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from terminal import CTRL_C, Game, enter_level_one  # noqa: E402

BINARY = os.environ["BGZ_BINARY"]
SOURCE = os.environ["BGZ_SOURCE_DIR"]

# Level 1 on normal, as the page's tests walk it.
TO_THE_DOOR = "SSSDDDDDSDDSSAAASAAAA"
STRAIGHT_BACK = "SAAAA"


@contextlib.contextmanager
def terminal(args, status):
    """The game with args in a terminal of the page's size; it must end
    with status."""
    g = Game(BINARY, SOURCE, args=args, cols=80, rows=31)
    try:
        yield g
        code = g.exit_code()
        if code != status:
            raise AssertionError(f"the game ended with {code}, not {status}")
    finally:
        g.close()


def rows(game):
    return [line.rstrip() for line in game.screen.display]


def record(path):
    with terminal(["--record", path], 130) as g:
        enter_level_one(g)
        for k in TO_THE_DOOR:
            g.send(k, settle=0.12)
        g.wait_for("你没有钥匙打不开门")
        for k in STRAIGHT_BACK:
            g.send(k, settle=0.12)
        g.wait_for("恭喜获得:[金币]x10", timeout=20)
        screen = rows(g)
        g.send(CTRL_C)  # ends the game, and its recording with its end mark
    return screen


def replay(path):
    with terminal(["--replay", path], 0) as g:
        g.wait_for("初始存档码:")
        g.send("+++")  # 8x
        g.wait_for("按任意键退出", timeout=120)
        screen = rows(g)
        g.send("x")
    return screen


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    screen = {"record": record, "replay": replay}[mode](path)
    print(json.dumps({"screen": screen}, ensure_ascii=False))

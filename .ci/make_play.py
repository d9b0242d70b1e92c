"""`make play` in a fresh build folder, in a pseudo-terminal as a player
runs it: it builds the game and nothing else (no test, no benchmark), the
game starts, and Ctrl+C, the game's quit key, ends make without an error.
Then the same with Ctrl+C typed at the login prompt."""

import os
import pty
import select
import shutil
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-play")


def fail(why, out=b""):
    sys.stderr.write(f"make_play.py: {why}\n{out.decode(errors='replace')[-3000:]}\n")
    sys.exit(1)


def make_play():
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(ROOT)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execvpe("make", ["make", "play", f"BUILD={BUILD}"], env)
    return pid, fd


def read_until(fd, out, needle, timeout):
    end = time.time() + timeout
    while needle.encode() not in out:
        left = end - time.time()
        if left <= 0:
            fail(f"never saw {needle!r}", out)
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                fail(f"make ended before {needle!r}", out)
            out += data
    return out


def finish(pid, fd, out):
    """Reads to the end; make's exit status and everything it wrote."""
    while True:
        r, _, _ = select.select([fd], [], [], 30)
        if not r:
            fail("make did not end", out)
        try:
            data = os.read(fd, 65536)
        except OSError:
            data = b""
        if not data:
            break
        out += data
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), out


shutil.rmtree(BUILD, ignore_errors=True)
try:
    # Ctrl+C at the main menu: the game takes it as a key and ends with 130.
    pid, fd = make_play()
    out = read_until(fd, b"", "初始存档码:", 600)
    out = read_until(fd, out, "\x1b[K", 10)
    code = out.split("初始存档码:".encode())[1][:5]
    os.write(fd, code + b"\r")
    out = read_until(fd, out, "是否允许游戏访问您的网络?", 10)
    os.write(fd, b"0\r")
    out = read_until(fd, out, "请选择想要游玩的章节:", 10)
    os.write(fd, b"\x03")
    status, out = finish(pid, fd, out)
    if status != 0 or b"make: ***" in out:
        fail(f"make play ended with status {status} after Ctrl+C at the main menu", out)
    for target in ("tests/bgz_tests", "tests/bgz_posix_tests", "bench/bench_idle", "googletest"):
        if os.path.exists(os.path.join(BUILD, target)):
            fail(f"make play built {target}")
    if not os.path.exists(os.path.join(BUILD, "bgz")):
        fail("make play built no game")

    # Ctrl+C at the login prompt, where the terminal is in line mode.
    pid, fd = make_play()
    out = read_until(fd, b"", "初始存档码:", 60)
    os.write(fd, b"\x03")
    status, out = finish(pid, fd, out)
    if status != 0 or b"make: ***" in out:
        fail(f"make play ended with status {status} after Ctrl+C at the login", out)
finally:
    shutil.rmtree(BUILD, ignore_errors=True)
print("make play: the game alone was built, and Ctrl+C ended it cleanly")

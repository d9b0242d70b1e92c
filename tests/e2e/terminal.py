"""A player's terminal for end-to-end tests: the real binary in a
pseudo-terminal, its output read by a terminal emulator (pyte)."""

import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import tempfile
import termios
import time

import pyte

# Console colour names as pyte reports the SGR colours the game sends.
COLOURS = {
    "dark_blue": "blue", "dark_green": "green", "dark_cyan": "cyan",
    "dark_red": "red", "dark_magenta": "magenta", "dark_yellow": "brown",
    "plain_white": "white", "dark_grey": "brightblack", "light_blue": "brightblue",
    "light_green": "brightgreen", "light_cyan": "brightcyan", "light_red": "brightred",
    "light_magenta": "brightmagenta", "yellow": "brightbrown",
}

CTRL_C, CTRL_E, CTRL_Z = b"\x03", b"\x05", b"\x1a"
SYNC_END = b"\x1b[?2026l"  # every new frame the game presents ends with it
# How long keys that bring no new frame are given before the next ones.
NO_FRAME_SECONDS = 0.15
LEFT_CTRL = 57442


def kitty_key(code, mods=0, event=1):
    """A key event as a kitty-protocol terminal sends it with flags 11:
    event 1 press, 2 repeat, 3 release; mods 4 is Ctrl."""
    if event == 1 and not mods:
        return f"\x1b[{code}u".encode()
    return f"\x1b[{code};{mods + 1}:{event}u".encode()


class ColourScreen(pyte.Screen):
    """pyte folds the bright colours 90-97 into bold; a console keeps them
    apart from the dark ones, so this screen names them "bright…"."""

    def select_graphic_rendition(self, *attrs, **kwargs):
        # In order: "0;93;40" resets first, then sets the bright colour.
        if not attrs:
            super().select_graphic_rendition(**kwargs)
        for attr in attrs:
            if 90 <= attr <= 97:
                name = pyte.graphics.FG_ANSI[attr - 60]
                self.cursor.attrs = self.cursor.attrs._replace(fg="bright" + name)
            else:
                super().select_graphic_rendition(attr, **kwargs)


class BackgroundEraseScreen(ColourScreen):
    """A terminal that erases in the background in force, every cell of
    the display (pyte's own erase below the cursor skips the cells it never
    wrote, which then keep its default)."""

    def erase_in_display(self, how=0, *args, **kwargs):
        rows = {0: range(self.cursor.y + 1, self.lines), 1: range(self.cursor.y)}.get(how, range(self.lines))
        self.dirty.update(rows)
        for y in rows:
            line = self.buffer[y]
            for x in range(self.columns):
                line[x] = self.cursor.attrs
        if how in (0, 1):
            self.erase_in_line(how)


class OwnColourEraseScreen(ColourScreen):
    """A terminal without back_color_erase (screen, tmux): whatever colour
    is in force, an erase leaves the terminal's own background."""

    def erase_in_line(self, how=0, *args, **kwargs):
        chosen = self.cursor.attrs
        self.cursor.attrs = chosen._replace(bg="default")
        super().erase_in_line(how, *args, **kwargs)
        self.cursor.attrs = chosen

    def erase_in_display(self, how=0, *args, **kwargs):
        chosen = self.cursor.attrs
        self.cursor.attrs = chosen._replace(bg="default")
        super().erase_in_display(how, *args, **kwargs)
        self.cursor.attrs = chosen


class Game:
    """bgz running in a pseudo-terminal of cols x rows, in its own folder,
    shown on a screen of the class screen."""

    def __init__(self, binary, source_dir, args=(), cols=100, rows=40, env=None, replies="da", screen=ColourScreen):
        # replies: how the terminal answers the game's keyboard-protocol
        # query: "kitty" (flags, then device attributes), "da" (only the
        # device attributes, as xterm and tmux do) or None (no answer).
        self.replies = replies
        self.answered = False
        self.dir = tempfile.mkdtemp(prefix="bgz-e2e-")
        shutil.copytree(os.path.join(source_dir, "strings"), os.path.join(self.dir, "strings"))
        self.screen = screen(cols, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:  # the child: the game
            # The window has its size before the game starts, as a player's
            # has: no resize races the first frame.
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
            os.chdir(self.dir)
            e = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
            e.update(env or {})
            os.execve(binary, [binary, "--encoding", "utf-8", *args], e)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.status = None

    def pump(self, seconds):
        """Reads what the game writes for this long (or until it ends)."""
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return
            r, _, _ = select.select([self.fd], [], [], left)
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                self.reap(5)
                return
            self.raw += data
            self.stream.feed(data)
            self.answer_queries()

    def answer_queries(self):
        if self.answered or b"\x1b[?u" not in self.raw:
            return
        self.answered = True
        if self.replies == "kitty":
            os.write(self.fd, b"\x1b[?0u")
        if self.replies is not None:
            os.write(self.fd, b"\x1b[?62;22c")

    def text(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def wait_for(self, needle, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if needle in self.text():
                return True
            self.pump(0.05)
            if self.status is not None:
                break
        raise AssertionError(f"never saw {needle!r}; screen:\n{self.text()}")

    def wait_line_input(self, timeout=10):
        """Until the game reads a line: the terminal in canonical mode, so
        that what is typed now is the line's."""
        end = time.time() + timeout
        while time.time() < end:
            if termios.tcgetattr(self.fd)[3] & termios.ICANON:
                return
            self.pump(0.02)
        raise AssertionError(f"the game never read a line; screen:\n{self.text()}")

    def send(self, data, settle=None):
        """Sends keys, then reads what the game writes until it has ended
        the frame they bring (or, for keys that change nothing, for a
        moment). settle: read that long instead, a player's pace."""
        mark = len(self.raw)
        os.write(self.fd, data if isinstance(data, bytes) else data.encode())
        if settle is not None:
            self.pump(settle)
            return
        end = time.time() + NO_FRAME_SECONDS
        while SYNC_END not in self.raw[mark:] and self.status is None and time.time() < end:
            self.pump(0.01)

    def line(self, text):
        self.send(text.encode() + b"\r")

    def find(self, needle):
        """(row, column) of text on the screen, in terminal columns (a wide
        glyph fills two)."""
        for y in range(self.screen.lines):
            row = self.screen.buffer[y]
            text, columns = "", []
            for x in range(self.screen.columns):
                ch = row[x].data
                if ch:  # the right half of a wide glyph is empty
                    text += ch
                    columns.extend([x] * len(ch))
            i = text.find(needle)
            if i >= 0:
                return y, columns[i]
        return None

    def colour_at(self, needle):
        pos = self.find(needle)
        if pos is None:
            raise AssertionError(f"{needle!r} not on screen:\n{self.text()}")
        y, x = pos
        return self.screen.buffer[y][x].fg

    def reap(self, timeout):
        end = time.time() + timeout
        while time.time() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
                return status
            time.sleep(0.02)
        return None

    def exit_code(self, timeout=5):
        if self.status is None:
            self.pump(0.2)  # which reaps the game when its terminal has closed
        if self.status is None:
            self.reap(timeout)
        if self.status is None:
            return None
        if os.WIFSIGNALED(self.status):
            return -os.WTERMSIG(self.status)
        return os.WEXITSTATUS(self.status)

    def file(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.reap(5)
        try:
            os.close(self.fd)
        except OSError:
            pass
        shutil.rmtree(self.dir, ignore_errors=True)


def kitty_tap(g, ch):
    """A key pressed and let go, as a terminal with the keyboard protocol sends it."""
    g.send(kitty_key(ord(ch)), settle=0.03)
    g.send(kitty_key(ord(ch), event=3))


def kitty_skip(g):
    """Ctrl+Z pressed and let go, in the keyboard protocol."""
    g.send(kitty_key(LEFT_CTRL, 4) + kitty_key(ord("z"), 4), settle=0.1)
    g.send(kitty_key(ord("z"), 4, 3) + kitty_key(LEFT_CTRL, 4, 3))


def walk(g, letters):
    """Keys one by one, each given the time of a step."""
    for k in letters:
        g.send(k, settle=0.12)


def enter_main_menu(g, code=None):
    """From the first screen to the main menu: the code (default: the new
    game's), no network."""
    g.wait_for("初始存档码:")
    g.line(code if code is not None else g.text().split("初始存档码:")[1].split()[0])
    g.wait_for("是否允许游戏访问您的网络?(0否/1是)")
    g.line("0")
    g.wait_for("请选择想要游玩的章节:")


def enter_level_one(g):
    """From the first screen into level 1 on normal, its story skipped."""
    enter_main_menu(g)
    g.send("1")
    g.wait_for("第一关:初探矩阵(冒险中)")
    g.send("4")
    g.wait_for("你重重摔落在地上", timeout=8)
    g.send(CTRL_Z)
    g.wait_for("按任意键继续游戏")
    g.send("x")
    g.wait_for("尝试着使用W,A,S,D控制角色进入大门吧!")

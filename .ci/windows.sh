#!/usr/bin/env bash
# The Windows build: cross-compiles the game, the portable test suite and
# the Windows backend's tests with mingw-w64 and runs them under Wine,
# packs the .zip, then plays the unpacked bgz.exe under Wine in a
# pseudo-terminal (the main menu's screens and level 1: .ci/wine_play.py)
# and, with standard input a pipe, a malformed save code, which must end
# with status 1, and control strings, which must be neither text nor keys.
# Exits non-zero on any failure. Headless: no display.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-win
jobs=$(nproc 2>/dev/null || echo 2)

step() { printf '\n== %s\n' "$*"; }
fail() { printf 'windows.sh: %s\n' "$*" >&2; exit 1; }

# A Python 3 with pyte, for the terminal the game is played in.
find_python() {
  local candidate
  for candidate in "$(command -v python3 || true)" /usr/bin/python3 /usr/local/bin/python3; do
    if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -c "import pyte" 2>/dev/null; then
      printf '%s\n' "$candidate"
      return
    fi
  done
}

# ---- tools
need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || command -v x86_64-w64-mingw32-g++ >/dev/null ||
  need+=(g++-mingw-w64-x86-64)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need+=(wine64 wine)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v cmake >/dev/null || need+=(cmake)
command -v iconv >/dev/null || need+=(libc-bin)
command -v unzip >/dev/null || need+=(unzip)
[ -n "$(find_python)" ] || need+=(python3 python3-pyte)
if [ ${#need[@]} -gt 0 ]; then
  step "installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${need[@]}"
fi

wine=
for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64 "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    wine=$candidate
    break
  fi
done
[ -n "$wine" ] || fail "wine64 not found"
python=$(find_python)
[ -n "$python" ] || fail "no Python 3 with pyte"

# ---- build
step "cross-compiling into $build"
cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBGZ_BENCH=OFF -DBGZ_FUZZ=OFF -DBGZ_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target bgz bgz_tests bgz_win32_tests

# ---- Wine, in a prefix of its own that goes away afterwards
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/bgz-wine.XXXXXX)
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d /tmp/bgz-win-smoke.XXXXXX)
cleanup() {
  local server
  for server in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver || true)"; do
    if [ -n "$server" ] && [ -x "$server" ]; then
      "$server" -k >/dev/null 2>&1 || true
      break
    fi
  done
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT

step "test suite under $wine"
(cd "$build/tests" && timeout 900 "$wine" ./bgz_tests.exe </dev/null) || fail "bgz_tests.exe failed"

step "Windows backend tests under $wine"
(cd "$build/tests" && timeout 300 "$wine" ./bgz_win32_tests.exe </dev/null) || fail "bgz_win32_tests.exe failed"

step "the console painter on Wine's own console, in a pseudo-terminal"
# Without a terminal Wine has no console to make screen buffers in, and the
# test above skips.
(cd "$build/tests" && timeout 300 "$python" -c \
  'import os, pty, sys; sys.exit(os.waitstatus_to_exitcode(pty.spawn(sys.argv[1:])))' \
  "$wine" ./bgz_win32_tests.exe --gtest_filter='Win32ConsoleCalls.*' </dev/null >"$work/painter.log") || {
  tr -d '\033' <"$work/painter.log" | tail -c 4000
  fail "the console painter failed on Wine's console"
}

step "the .zip package"
(cd "$build" && cpack -G ZIP >/dev/null) || fail "cpack failed"
zip=$(ls "$build"/bgz-*-win64.zip)
unzip -l "$zip"
unzip -q "$zip" -d "$work"
game=$(ls -d "$work"/bgz-*-win64)
for file in bgz.exe strings/notice1.bgz strings/notice2.bgz; do
  [ -f "$game/$file" ] || fail "$file is not in $(basename "$zip")"
done

step "playing the unpacked bgz.exe under Wine in a pseudo-terminal"
# The game reads its keys from the console's key records, which Wine makes
# from the terminal's bytes. Wine leaves the terminal's signal characters
# on: without a suspend character, Ctrl+Z reaches the game as a key.
printf '#!/bin/sh\nstty susp undef 2>/dev/null\nexec "%s" "%s" "$@"\n' "$wine" "$game/bgz.exe" >"$work/bgz-wine"
chmod +x "$work/bgz-wine"
BGZ_BINARY="$work/bgz-wine" BGZ_SOURCE_DIR="$root" timeout 600 "$python" "$root/.ci/wine_play.py" ||
  fail "the game did not play under Wine"

step "piped keys under Wine: the chord window and the cap on a burst, as on POSIX"
BGZ_WINE="$wine" BGZ_EXE="$game/bgz.exe" timeout 600 "$python" "$root/.ci/wine_piped.py" ||
  fail "piped keys did not act as a terminal's"

step "smoke run: a malformed save code"
status=0
(cd "$work" && printf '#h000\n' | timeout 120 "$wine" "$game/bgz.exe" >out.gbk 2>err.txt) || status=$?
shown=$(iconv -f GBK -t UTF-8 "$work/out.gbk") || fail "the output is not GBK"
printf '%s\n' "$shown"
[ "$status" -eq 1 ] || fail "bgz.exe exited with status $status, not 1"
for text in "请输入读档码(./file/userdata.txt)" "读入存档码错误,代码:0x01"; do
  grep -qF "$text" <<<"$shown" || fail "missing from the output: $text"
done

step "smoke run: control strings in piped input are neither text nor keys"
# A title over two lines before the code, and one at the main menu whose 0
# would save; the 0 after it saves once.
status=0
(cd "$work" && printf '\033]0;12\n34\007#0000\n0\n\033]0;0\0070' | timeout 120 "$wine" "$game/bgz.exe" >out3.gbk 2>>err.txt) ||
  status=$?
[ "$status" -eq 0 ] || fail "bgz.exe exited with status $status on piped control strings, not 0"
saved=$(iconv -f GBK -t UTF-8 "$work/out3.gbk" | grep -c "修改已生效" || true)
[ "$saved" -eq 1 ] || fail "piped control strings: saved $saved times, not once"

step "smoke run: standard input ends at the prompt"
status=0
(cd "$work" && timeout 120 "$wine" "$game/bgz.exe" </dev/null >out2.gbk 2>>err.txt) || status=$?
[ "$status" -eq 0 ] || fail "bgz.exe exited with status $status at the end of input, not 0"
iconv -f GBK -t UTF-8 "$work/out2.gbk" | grep -qF "请输入读档码(./file/userdata.txt)" || fail "no login screen at the end of input"

step "Windows build: all passed"

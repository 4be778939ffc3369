#!/usr/bin/env python3
"""The program in a terminal, beside dialog and whiptail showing a menu of the same size.

Each runs on a pseudo-terminal of 100 x 30 (TERM=xterm-256color, a UTF-8 locale); the
figures, read from outside:

- start-up to the first full screen: from starting the process to the last byte of its
  first burst of output (the burst ends when nothing more comes for QUIET_S), the median
  of several starts;
- bytes per focus move: what the terminal receives after a Down or an Up key moves the
  menu's focus, the mean over several moves;
- idle wake-ups: voluntary context switches of every thread, per second, and CPU in % of
  a core, while the menu waits for a key.

Prints Markdown table rows. Usage: terminal_bench.py BUILD_DIR (a Release build).
"""

import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

from bench_process import cpu_and_wakeups, stop

COLUMNS, LINES = 100, 30
STARTS = 10
MOVES = 20
IDLE_SECONDS = 3
QUIET_S = 0.3
MENU = ["Configure Display", "Configure Sound", "Configure Keyboard", "Configure Mouse",
        "Configure Gamepad/Joystick", "Accessibility", "Save parameters and launch ZARN",
        "Start a Network Game", "Join a Network Game", "Multiplayer Configuration"]


def menu_args():
    args = []
    for i, item in enumerate(MENU):
        args += [str(i + 1), item]
    return args


class Terminal:
    """A program on a pseudo-terminal of its own; what it writes is read as it comes."""

    def __init__(self, argv, env, cwd):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", LINES, COLUMNS, 0, 0))
        self.start = time.monotonic()
        self.process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=slave, stdout=slave, stderr=slave,
                                        start_new_session=True)
        os.close(slave)

    def read_burst(self, first_timeout=10.0):
        """Bytes until nothing comes for QUIET_S, and the time of the last byte."""
        received = 0
        last = None
        timeout = first_timeout
        while True:
            ready, _, _ = select.select([self.master], [], [], timeout)
            if not ready:
                return received, last
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return received, last
            if not data:
                return received, last
            received += len(data)
            last = time.monotonic()
            timeout = QUIET_S

    def type(self, data):
        os.write(self.master, data)

    def stop(self):
        stop(self.process)
        os.close(self.master)


def measure(start):
    """(start-up ms, bytes per focus move, wake-ups per s, CPU %) for start()."""
    times = []
    for _ in range(STARTS):
        t = start()
        try:
            received, last = t.read_burst()
            if not received:
                raise RuntimeError("nothing shown by %s" % t.process.args)
            times.append((last - t.start) * 1000)
        finally:
            t.stop()
    t = start()
    try:
        t.read_burst()
        moved = []
        for i in range(MOVES):
            t.type(b"\x1bOB" if i % 2 == 0 else b"\x1bOA")  # the arrows in keypad mode
            moved.append(t.read_burst(first_timeout=2.0)[0])
        cpu, switches = cpu_and_wakeups(t.process.pid)
        begin = time.monotonic()
        time.sleep(IDLE_SECONDS)
        cpu_after, switches_after = cpu_and_wakeups(t.process.pid)
        seconds = time.monotonic() - begin
    finally:
        t.stop()
    return (statistics.median(times), statistics.mean(moved), (switches_after - switches) / seconds,
            (cpu_after - cpu) / 1e7 / seconds)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: terminal_bench.py BUILD_DIR")
    build_dir = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="tamber-terminal-bench-")
    try:
        install = os.path.join(workdir, "install")
        home = os.path.join(workdir, "home")
        os.makedirs(install)
        os.makedirs(home)
        program = os.path.join(install, "tamber-zarn-setup")
        shutil.copy(os.path.join(build_dir, "tamber-setup"), program)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "TERM": "xterm-256color",
               "LANG": "C.UTF-8", "XDG_DATA_HOME": home + "/.local/share", "XDG_CONFIG_HOME": home + "/.config",
               "XDG_RUNTIME_DIR": workdir, "ESCDELAY": "25"}
        peers = {
            "program": lambda: Terminal([program], dict(env, TEXTSCREEN_BACKEND="terminal", SDL_AUDIODRIVER="dummy"),
                                        install),
            "dialog": lambda: Terminal(["dialog", "--menu", "Main Menu", "20", "40", "12"] + menu_args(), env, workdir),
            "whiptail": lambda: Terminal(["whiptail", "--menu", "Main Menu", "20", "40", "12"] + menu_args(), env,
                                         workdir),
        }
        results = {name: measure(start) for name, start in peers.items()}
        order = list(peers)
        print("| terminal figure (100 x 30) | " + " | ".join(order) + " |")
        print("|---" * (len(order) + 1) + "|")
        print("| start-up to the first full screen, ms | " + " | ".join("%.1f" % results[n][0] for n in order) + " |")
        print("| bytes per focus move | " + " | ".join("%.0f" % results[n][1] for n in order) + " |")
        print("| idle menu: wake-ups per s, CPU % of a core | " +
              " | ".join("%.1f, %.2f %%" % (results[n][2], results[n][3]) for n in order) + " |")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()

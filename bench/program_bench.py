#!/usr/bin/env python3
"""What users get: the whole setup program under Xvfb, beside a floor program.

Runs each figure with SDL's default renderer (OpenGL on Mesa's llvmpipe under Xvfb)
and with the software renderer without any GL, side by side, and prints a Markdown table:

- first frame: from starting the process to the return of its first SDL_RenderPresent,
  the median of several starts, against a bare SDL window (floor-window) presenting
  once; peak memory (VmHWM) of both once they have shown their window;
- CPU per changed frame for each font: the main menu's focus moved up and down by key
  presses, the process's CPU time (every thread) over the number of presses, the median
  of several rounds, against floor-window, which writes the same-sized picture into one
  persistent streaming texture and presents it on each key press; page faults per
  changed frame; the same for a whole-screen change, the keyboard window opened and
  closed over the main menu (normal font);
- presents, wake-ups (voluntary context switches of every thread) and CPU per second
  for an idle main menu, for an edited input field (a blinking cursor), for an idle
  main menu with a game controller attached (a virtual one, from present_probe) and, with
  it, for the open controller selection (a window that reads the joysticks itself).

The presents are counted by present_probe (LD_PRELOAD). Nothing warms the allocator.
Usage: program_bench.py BUILD_DIR (a Release build with TAMBER_BENCH=ON).
"""

import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from bench_process import cpu_and_wakeups, stop

# Each figure is the median of several runs taken in turns with its floor, so that a
# change in the machine's load falls on both alike.
FIRST_FRAME_RUNS = 15
CHANGED_FRAME_ROUNDS = 5
CHANGED_FRAME_KEYS = 40  # pairs of Down and Up in a round
KEY_DELAY_MS = 25
IDLE_SECONDS = 5
# A whole-screen change: the keyboard window (the main menu's third entry), which covers
# most of the screen, opened and closed again.
WINDOW_PREPARE = ("Down", "Down")
WINDOW_CHANGE = ("Return", "Escape")
FONTS = {"small": (320, 200), "normal": (640, 400), "large": (1280, 800)}
# The software renderer with no GL anywhere: SDL would otherwise show its window surface
# through a GL texture.
RENDERERS = {"default": {}, "software": {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}}


class Xvfb:
    """A private X server; -displayfd picks a free display, -noreset keeps it from resetting
    (and refusing connections meanwhile) whenever its last client leaves."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.display = ":" + pipe.readline().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Process:
    """A program started with the presents probe, and what /proc says about it."""

    def __init__(self, argv, env, workdir, title):
        self.title = title  # a regular expression for xdotool
        self.probe_file = os.path.join(workdir, "probe-%d" % time.monotonic_ns())
        self.start_ns = time.time_ns()
        self.process = subprocess.Popen(argv, env=dict(env, TAMBER_PROBE_FILE=self.probe_file), cwd=workdir,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid

    def probe(self):
        """(presents, first present in ns since the epoch or 0, wake-ups)."""
        try:
            with open(self.probe_file, "rb") as f:
                data = f.read(24)
        except FileNotFoundError:
            data = b""
        return struct.unpack("<qqq", data) if len(data) == 24 else (0, 0, 0)

    def presents(self):
        return self.probe()[0]

    def wait_first_present(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            presents, first_ns, _ = self.probe()
            if presents > 0 and first_ns > 0:
                return (first_ns - self.start_ns) / 1e6
            if self.process.poll() is not None:
                break
            time.sleep(0.002)
        raise RuntimeError("no first present from %s" % self.process.args)

    def wait_presents_settle(self, quiet=0.4, timeout=20):
        """Waits until no present came for quiet seconds."""
        deadline = time.monotonic() + timeout
        last = self.presents()
        last_change = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.presents()
            if now != last:
                last, last_change = now, time.monotonic()
            elif time.monotonic() - last_change >= quiet:
                return

    def figures(self):
        """CPU ns and voluntary context switches (both over every thread), minor page faults,
        presents and wake-ups."""
        cpu_ns, switches = cpu_and_wakeups(self.pid)
        with open("/proc/%d/stat" % self.pid) as f:
            stat = f.read().rsplit(")", 1)[1].split()
        presents, _, wakeups = self.probe()
        return {"cpu_ns": cpu_ns, "switches": switches, "faults": int(stat[7]), "presents": presents,
                "wakeups": wakeups}

    def peak_memory_kib(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def window(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", self.title],
                             capture_output=True, text=True, timeout=30).stdout.split()
        wid = out[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True, timeout=30)
        return wid

    def stop(self):
        stop(self.process)


def keys(names):
    subprocess.run(["xdotool", "key", "--delay", str(KEY_DELAY_MS)] + names, check=True, timeout=120)


def in_turns(names, run):
    """The names in their order on even runs and reversed on odd ones, so that neither
    always runs first."""
    return list(names) if run % 2 == 0 else list(reversed(list(names)))


def interval(process, action):
    """The process's figures over action(): differences of figures()."""
    before = process.figures()
    start = time.monotonic()
    action()
    after = process.figures()
    seconds = time.monotonic() - start
    result = {k: after[k] - before[k] for k in before}
    result["seconds"] = seconds
    return result


class Bench:
    def __init__(self, build_dir, workdir, display):
        self.workdir = workdir
        self.floor = os.path.join(build_dir, "bench", "floor-window")
        self.probe_lib = os.path.join(build_dir, "bench", "present_probe.so")
        # The program as installed: the per-game name in a directory of its own, where it
        # reads its (absent) configuration files.
        self.install = os.path.join(workdir, "install")
        os.makedirs(self.install, exist_ok=True)
        self.program = os.path.join(self.install, "tamber-zarn-setup")
        shutil.copy(os.path.join(build_dir, "tamber-setup"), self.program)
        home = os.path.join(workdir, "home")
        os.makedirs(home, exist_ok=True)
        keep = ("PATH", "LANG", "LC_ALL")
        self.base_env = {k: v for k, v in os.environ.items() if k in keep}
        self.base_env.update(DISPLAY=display, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                             XDG_DATA_HOME=home + "/.local/share", XDG_RUNTIME_DIR=workdir,
                             SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", TEXTSCREEN_BACKEND="sdl",
                             LD_PRELOAD=self.probe_lib)

    def env(self, renderer, font=None):
        env = dict(self.base_env, **RENDERERS[renderer])
        if font is not None:
            env["TEXTSCREEN_FONT"] = font
        return env

    def start_program(self, renderer, font=None, controller=False):
        env = self.env(renderer, font)
        if controller:
            env["TAMBER_PROBE_CONTROLLER"] = "1"
        return Process([self.program], env, self.install, "Setup")

    def start_floor(self, renderer, size=(640, 400)):
        return Process([self.floor, str(size[0]), str(size[1])], self.env(renderer), self.workdir, "^floor$")

    def first_frame(self, renderer):
        """Median first-frame ms and peak KiB of the program and the bare window."""
        starts = {"program": self.start_program, "floor": self.start_floor}
        times = {name: [] for name in starts}
        peaks = {name: [] for name in starts}
        for run in range(FIRST_FRAME_RUNS):
            for name in in_turns(starts, run):
                p = starts[name](renderer)
                try:
                    times[name].append(p.wait_first_present())
                    p.wait_presents_settle(quiet=0.3)
                    peaks[name].append(p.peak_memory_kib())
                finally:
                    p.stop()
        return {name: (statistics.median(times[name]), statistics.median(peaks[name])) for name in starts}

    def changed_frames(self, renderer, font, change=("Down", "Up"), prepare=()):
        """Median CPU ms and page faults per present while the picture changes at each key
        press (the program's keys: prepare once, then the pair of change again and again;
        the floor's: Down and Up, as Escape would end it), and the presents of a round."""
        rounds = {"program": [], "floor": []}
        for run in range(CHANGED_FRAME_ROUNDS):
            for name in in_turns(rounds, run):
                p = self.start_program(renderer, font) if name == "program" else self.start_floor(renderer, FONTS[font])
                try:
                    p.wait_first_present()
                    p.window()
                    if name == "program" and prepare:
                        keys(list(prepare))
                    p.wait_presents_settle()
                    pair = list(change) if name == "program" else ["Down", "Up"]
                    figures = interval(p, lambda: (keys(pair * CHANGED_FRAME_KEYS), p.wait_presents_settle()))
                finally:
                    p.stop()
                frames = 2 * CHANGED_FRAME_KEYS  # each key press changes the picture
                rounds[name].append((figures["cpu_ns"] / 1e6 / frames, figures["faults"] / frames, figures["presents"]))
        return {name: tuple(statistics.median(r[i] for r in runs) for i in range(3)) for name, runs in rounds.items()}

    def idle(self, renderer, prepare, controller=False):
        """Presents, wake-ups and CPU per second after prepare(keys) set the scene."""
        p = self.start_program(renderer, controller=controller)
        try:
            p.wait_first_present()
            p.window()
            prepare()
            p.wait_presents_settle(quiet=1.0)
            figures = interval(p, lambda: time.sleep(IDLE_SECONDS))
        finally:
            p.stop()
        s = figures["seconds"]
        return (figures["presents"] / s, figures["wakeups"] / s, figures["cpu_ns"] / 1e7 / s,
                figures["switches"] / s)


def edit_player_name():
    # Main menu of the first game: ten steps down to "Multiplayer Configuration", whose
    # first field is the player name; Enter starts editing it.
    keys(["Down"] * 10 + ["Return"])
    time.sleep(0.5)
    keys(["Return"])


def open_controller_selection():
    # Main menu: four steps down to "Configure Gamepad/Joystick"; in its window, Enter on
    # the controller's button opens the selection, which waits for a button press.
    keys(["Down"] * 4 + ["Return"])
    time.sleep(0.5)
    keys(["Return"])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: program_bench.py BUILD_DIR")
    build_dir = os.path.abspath(sys.argv[1])
    xvfb = Xvfb()
    os.environ["DISPLAY"] = xvfb.display  # for xdotool
    workdir = tempfile.mkdtemp(prefix="tamber-bench-")
    try:
        bench = Bench(build_dir, workdir, xvfb.display)
        rows = []
        columns = list(RENDERERS)
        table = {r: {} for r in columns}
        for r in columns:
            ff = bench.first_frame(r)
            table[r]["first"] = ff
            for font in FONTS:
                table[r][font] = bench.changed_frames(r, font)
            table[r]["window"] = bench.changed_frames(r, "normal", WINDOW_CHANGE, WINDOW_PREPARE)
            table[r]["idle menu"] = bench.idle(r, lambda: None)
            table[r]["edited field"] = bench.idle(r, edit_player_name)
            table[r]["idle menu with a controller"] = bench.idle(r, lambda: None, controller=True)
            table[r]["controller selection with a controller"] = bench.idle(r, open_controller_selection,
                                                                           controller=True)

        def cells(fmt):
            return " | ".join(fmt(table[r]) for r in columns)

        rows.append("| figure | " + " | ".join("%s renderer" % r for r in columns) + " |")
        rows.append("|---" * (len(columns) + 1) + "|")
        rows.append("| first frame, ms: program / bare window (ratio) | " + cells(
            lambda t: "%.1f / %.1f (%.2f)" % (t["first"]["program"][0], t["first"]["floor"][0],
                                              t["first"]["program"][0] / t["first"]["floor"][0])) + " |")
        rows.append("| peak memory, MiB: program / bare window (ratio) | " + cells(
            lambda t: "%.1f / %.1f (%.2f)" % (t["first"]["program"][1] / 1024, t["first"]["floor"][1] / 1024,
                                              t["first"]["program"][1] / t["first"]["floor"][1])) + " |")
        for font in FONTS:
            rows.append("| CPU per changed frame, %s font, ms: program / floor (ratio) | " % font + cells(
                lambda t: "%.3f / %.3f (%.2f)" % (t[font]["program"][0], t[font]["floor"][0],
                                                  t[font]["program"][0] / t[font]["floor"][0])) + " |")
            rows.append("| page faults per changed frame, %s font: program / floor | " % font + cells(
                lambda t: "%.1f / %.1f" % (t[font]["program"][1], t[font]["floor"][1])) + " |")
        rows.append("| CPU per window opened or closed over the menu, normal font, ms: program / floor (ratio) | "
                    + cells(lambda t: "%.3f / %.3f (%.2f)" % (t["window"]["program"][0], t["window"]["floor"][0],
                                                            t["window"]["program"][0] / t["window"]["floor"][0]))
                    + " |")
        for scene in ("idle menu", "edited field", "idle menu with a controller",
                      "controller selection with a controller"):
            rows.append("| %s: presents / wake-ups per s, CPU %% of a core (threads' context switches per s) | "
                        % scene + cells(lambda t: "%.1f / %.1f, %.2f %% (%.0f)" % t[scene]) + " |")
        print("\n".join(rows))
    finally:
        xvfb.stop()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()

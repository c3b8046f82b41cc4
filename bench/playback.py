#!/usr/bin/env python3
"""Playback benchmark: what one output frame costs the machine.

Starts the DMX interface emulator and the console under a private Xvfb with
a configuration folder of its own, loads a generated looping show (every cue
fades and follows, the last wraps to the first), presses Go once and reports,
over a fixed window:

  - frames/s received by the emulator and the largest gap between two frames;
  - CPU of the console process (all its threads, from /proc): % of one core
    and microseconds per frame;
  - context switches/s, per thread and in total;
  - resident memory at the start and the end of the window;
  - whether every fade arrived whole: the frames of each fade are exactly the
    crossfader's successive positions, none lost, none repeated.

Before Go it measures the idle console the same way.

  bench/playback.py [--build DIR] [--seconds N] [--idle N] [--fade S]
  bench/playback.py --minutes N      # soak: a line every 30 s
  bench/playback.py --floor          # the least a tick costs this machine
  bench/playback.py --wrap "valgrind --tool=callgrind --instr-atstart=no"   # profile

Context switches are counted per thread from /proc (voluntary and not); a
thread that ends between two polls (every 0.2 s) loses its last counts.

--floor runs build/bin/tarvelin_tick_floor on a private Xvfb instead: the
CPU per tick of a program that only wakes on a 15 ms timer, writes a frame
to a pseudo-terminal and puts one image of the console's per-frame size on
a window, bare and then under Qt (see bench/tick_floor.cpp). It is what any
console pays per frame here, whatever it draws.

The build folder defaults to build/ beside bench/ (./run.sh builds it).
"""
import argparse
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CUES = 30
CHANNELS = 24
TICKS_PER_SECOND = 60
# Channels that swing between 0 and these levels from cue to cue: with
# them every crossfader position of a fade gives a frame of its own.
SWINGS = (100, 99, 97, 95, 92, 90)


# --- the output frame, as the console computes it ---------------------------

def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def round_half_away(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def frame_value(blind, live, x_pos):
    """DMX value of one channel at crossfader position x_pos, grand master full."""
    x = f32((255.0 - x_pos) / 255.0)
    xb = f32(x * blind)
    m = round_half_away(xb + (1.0 - x) * live)
    return max(0, min(255, round_half_away(m * 1.0 / 100 * 255)))


def crossfader_positions(fade_seconds):
    """The crossfader's successive positions during one fade, one per tick
    (the first tick after Go leaves it at 255 and sends nothing)."""
    length = fade_seconds * TICKS_PER_SECOND
    out = []
    e = 1
    while True:
        r = min(1.0, e / length)
        out.append(max(0, min(255, round_half_away(255 - r * 255))))
        if e >= length:
            return out
        e += 1


def cue_looks():
    """Levels of the 30 cues: varied, and such that within every fade two
    successive crossfader positions never give the same frame."""
    looks = []
    for k in range(CUES):
        look = []
        for ch in range(CHANNELS):
            if ch < len(SWINGS):
                look.append(SWINGS[ch] if k % 2 else 0)
            else:
                look.append((k * 37 + ch * 11 + (ch * ch) % 7) % 101)
        looks.append(look)
    return looks


def expected_fades(looks, positions):
    fades = []
    for k in range(len(looks)):
        live, blind = looks[k], looks[(k + 1) % len(looks)]
        seq = [" ".join("%X" % frame_value(b, c, x) for b, c in zip(blind, live))
               for x in positions]
        for a, b in zip(seq, seq[1:]):
            if a == b:
                sys.exit("playback.py: the generated show cannot show a lost frame")
        fades.append(seq)
    return fades


def write_show(path, looks, fade_seconds):
    lines = ["<show>", "<faderLabels>",
             "".join("Wash %d %s," % (i + 1, "left" if i % 2 else "right") for i in range(CHANNELS)),
             "</faderLabels>", "<cues>"]
    for k, look in enumerate(looks):
        cells = [str(k + 1), "Cue %d" % (k + 1), "%g" % fade_seconds, "0"] + [str(v) for v in look]
        lines.append(",".join(cells) + ",")
    lines += ["</cues>", "<patch>"] + ["%d:%d" % (i, i) for i in range(1, CHANNELS + 1)]
    lines += ["</patch>", "</show>"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# --- the console process, from /proc -----------------------------------------

class ProcWatch:
    """Per-thread CPU time and context switches of one process, polled so
    that threads which start and end between two snapshots are counted."""

    def __init__(self, pid):
        self.pid = pid
        self.lock = threading.Lock()
        self.first = {}   # tid -> (cpu_ns, switches) when first seen in the window
        self.last = {}    # tid -> (cpu_ns, switches, name) when last seen
        self.born = set()
        self.running = False

    def read_threads(self):
        out = {}
        base = "/proc/%d/task" % self.pid
        try:
            tids = os.listdir(base)
        except OSError:
            return out
        for t in tids:
            try:
                with open("%s/%s/schedstat" % (base, t)) as f:
                    cpu = int(f.read().split()[0])
                sw = 0
                name = ""
                with open("%s/%s/status" % (base, t)) as f:
                    for line in f:
                        if line.startswith("Name:"):
                            name = line.split(None, 1)[1].strip()
                        elif line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                            sw += int(line.split()[1])
                out[int(t)] = (cpu, sw, name)
            except (OSError, ValueError, IndexError):
                continue
        return out

    def rss_kib(self):
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def start(self):
        snap = self.read_threads()
        with self.lock:
            self.first = {t: (v[0], v[1]) for t, v in snap.items()}
            self.last = dict(snap)
            self.born = set()
            self.running = True
        self.thread = threading.Thread(target=self.poll, daemon=True)
        self.thread.start()

    def poll(self):
        while self.running:
            self.update()
            time.sleep(0.2)

    def update(self):
        snap = self.read_threads()
        with self.lock:
            for t, v in snap.items():
                if t not in self.first:
                    self.first[t] = (0, 0)
                    self.born.add(t)
                self.last[t] = v

    def stop(self):
        self.running = False
        self.thread.join()
        self.update()
        with self.lock:
            threads = []
            for t, (cpu1, sw1, name) in self.last.items():
                cpu0, sw0 = self.first[t]
                threads.append((t, name, cpu1 - cpu0, sw1 - sw0, t in self.born))
        return threads


# --- the emulator's output -----------------------------------------------------

class FrameLog:
    def __init__(self, stream):
        self.lock = threading.Lock()
        self.frames = []   # (monotonic time, frame text after "W 0 ")
        self.others = []
        self.thread = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.thread.start()

    def read(self, stream):
        for raw in stream:
            now = time.monotonic()
            line = raw.decode("latin-1").rstrip("\n")
            _, _, cmd = line.partition(" ")
            with self.lock:
                if cmd.startswith("W 0 "):
                    self.frames.append((now, cmd[4:].strip()))
                else:
                    self.others.append((now, cmd))

    def count(self):
        with self.lock:
            return len(self.frames)

    def between(self, t0, t1):
        with self.lock:
            return [f for f in self.frames if t0 <= f[0] < t1]


def frame_stats(frames, t0, t1):
    times = [t for t, _ in frames]
    gap = max((b - a for a, b in zip(times, times[1:])), default=float("inf"))
    return len(frames) / (t1 - t0), gap


def check_fades(frames, fades):
    """Splits the frames after Go into fades and compares each complete fade
    with the crossfader's positions. Returns (whole, broken, notes)."""
    whole = broken = 0
    notes = []
    k = 0
    seg = []
    # The show starts with the first cue both live and loaded, so the first
    # Go fades it into itself: frames that all show the first cue.
    first_look = fades[-1][-1]
    skip = 0
    while skip < len(frames) and frames[skip][1] == first_look:
        skip += 1
    for _, f in frames[skip:]:
        seg.append(f)
        if f == fades[k][-1]:
            if seg == fades[k]:
                whole += 1
            else:
                broken += 1
                exp = fades[k]
                lost = len([x for x in exp if x not in seg])
                rep = len(seg) - len(set(seg))
                notes.append("fade %d: %d frames, %d positions lost, %d repeated"
                             % (k + 1, len(seg), lost, rep))
            seg = []
            k = (k + 1) % len(fades)
    return whole, broken, notes


# --- processes -----------------------------------------------------------------

def start_xvfb(tmp):
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, "xvfb.log"), "w"))
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 64)
        if not chunk:
            sys.exit("playback.py: Xvfb did not start (see %s/xvfb.log)" % tmp)
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


def wait_for(cond, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return
        time.sleep(0.05)
    sys.exit("playback.py: timed out waiting for " + what)


def find_window(env):
    try:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^tarvelin$"],
                             env=env, capture_output=True, text=True, timeout=5).stdout.split()
    except subprocess.TimeoutExpired:
        return None
    return out[0] if out else None


def press_go(env, window, log):
    """The space bar on the console window is Go."""
    before = log.count()
    for _ in range(5):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "space"], env=env, timeout=10)
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            if log.count() > before:
                return
            time.sleep(0.02)
    sys.exit("playback.py: Go did not start the show")


def report_window(label, watch_threads, seconds, frames, rss0, rss1):
    cpu_ns = sum(t[2] for t in watch_threads)
    switches = sum(t[3] for t in watch_threads)
    print("%s: %.1f s" % (label, seconds))
    if frames is not None:
        n = len(frames)
        fps, gap = frame_stats(frames, 0, seconds) if n else (0.0, float("inf"))
        fps = n / seconds
        print("  frames            %d (%.1f frames/s), largest gap %.1f ms" % (n, fps, gap * 1000))
        if n:
            print("  CPU per frame     %.0f us" % (cpu_ns / 1000 / n))
    print("  CPU               %.2f %% of one core (%.1f ms)" % (cpu_ns / seconds / 1e7, cpu_ns / 1e6))
    print("  context switches  %.0f /s" % (switches / seconds))
    for tid, name, cpu, sw, born in sorted(watch_threads, key=lambda t: -t[3]):
        if sw == 0 and cpu == 0:
            continue
        print("    %-16s %7d%s  %7.1f /s  %6.2f %% CPU" % (name, tid, "*" if born else " ",
                                                       sw / seconds, cpu / seconds / 1e7))
    print("  resident memory   %.1f MiB -> %.1f MiB" % (rss0 / 1024, rss1 / 1024))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder (default build/)")
    ap.add_argument("--seconds", type=float, default=20, help="length of the playback window")
    ap.add_argument("--idle", type=float, default=5, help="length of the idle window before Go")
    ap.add_argument("--warmup", type=float, default=3, help="seconds of playback before the window")
    ap.add_argument("--fade", type=float, default=2, help="fade time of every cue, seconds")
    ap.add_argument("--minutes", type=float, default=0, help="soak: play this long, a line every 30 s")
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder (logs)")
    ap.add_argument("--wrap", default="", help="command to run the console under, e.g. a profiler")
    ap.add_argument("--floor", action="store_true", help="measure the least a tick costs this machine instead")
    args = ap.parse_args()
    if args.floor:
        return floor(args)

    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit("playback.py: %s is missing (apt-get install xvfb xdotool)" % tool)
    console = os.path.join(args.build, "bin", "tarvelin")
    emulator = os.path.join(args.build, "bin", "tarvelin-emulator")
    for p in (console, emulator):
        if not os.access(p, os.X_OK):
            sys.exit("playback.py: %s not built (run ./run.sh once, or cmake --build build)" % p)

    tmp = tempfile.mkdtemp(prefix="tarvelin-playback-")
    procs = []
    try:
        looks = cue_looks()
        fades = expected_fades(looks, crossfader_positions(args.fade))
        show = os.path.join(tmp, "loop.shw")
        write_show(show, looks, args.fade)
        home = os.path.join(tmp, "config")
        os.makedirs(home)
        with open(os.path.join(home, "tarvelin.config"), "w") as f:
            f.write("0\n%s\nloop.shw\n0 MIDIenabled\n0\n0\n" % show)
        runtime = os.path.join(tmp, "runtime")
        os.makedirs(runtime, mode=0o700)

        xvfb, display = start_xvfb(tmp)
        procs.append(xvfb)
        emu = subprocess.Popen([emulator], stdout=subprocess.PIPE, stderr=open(os.path.join(tmp, "emulator.log"), "w"))
        procs.append(emu)
        pty = emu.stdout.readline().decode().strip()
        if not pty:
            sys.exit("playback.py: the emulator did not start")
        log = FrameLog(emu.stdout)

        env = dict(os.environ)
        env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "XDG_CONFIG_HOME": home,
                    "XDG_RUNTIME_DIR": runtime, "TARVELIN_SERIAL_PORTS": pty,
                    "HOME": tmp})
        env.pop("WAYLAND_DISPLAY", None)
        t_launch = time.monotonic()
        app = subprocess.Popen(args.wrap.split() + [console], env=env, stdout=open(os.path.join(tmp, "console.log"), "w"),
                               stderr=subprocess.STDOUT)
        procs.append(app)
        window = None

        def shown():
            nonlocal window
            window = find_window(env)
            return window is not None
        wait_for(shown, 20, "the console window")
        print("console window after %.2f s (pid %d, display %s)" % (time.monotonic() - t_launch, app.pid, display))
        # The interface's set-up has gone out; let the start settle.
        wait_for(lambda: any(c.startswith("N") for _, c in log.others), 10, "the interface set-up")
        time.sleep(2)

        watch = ProcWatch(app.pid)
        if args.idle > 0:
            rss0 = watch.rss_kib()
            n0 = log.count()
            watch.start()
            time.sleep(args.idle)
            threads = watch.stop()
            report_window("idle", threads, args.idle, None, rss0, watch.rss_kib())
            if log.count() != n0:
                print("  frames while idle: %d" % (log.count() - n0))

        t_go = time.monotonic()
        press_go(env, window, log)

        if args.minutes > 0:
            soak(args, watch, log, fades, t_go)
            return
        time.sleep(args.warmup)
        rss0 = watch.rss_kib()
        watch.start()
        t0 = time.monotonic()
        time.sleep(args.seconds)
        t1 = time.monotonic()
        threads = watch.stop()
        rss1 = watch.rss_kib()
        frames = [(t - t0, f) for t, f in log.between(t0, t1)]
        report_window("playback", threads, t1 - t0, frames, rss0, rss1)
        whole, broken, notes = check_fades(log.between(t_go, time.monotonic()), fades)
        print("  fades since Go    %d whole, %d with lost or repeated frames" % (whole, broken))
        for n in notes[:10]:
            print("    " + n)
        if app.poll() is not None:
            print("console ended early (status %s)" % app.returncode)
        if args.keep:
            with open(os.path.join(tmp, "frames.txt"), "w") as f:
                for t, fr in log.between(0, time.monotonic()):
                    f.write("%.4f %s\n" % (t - t_go, fr))
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        if args.keep:
            print("logs in " + tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)


def floor(args):
    if not shutil.which("Xvfb"):
        sys.exit("playback.py: Xvfb is missing (apt-get install xvfb)")
    tool = os.path.join(args.build, "bin", "tarvelin_tick_floor")
    if not os.access(tool, os.X_OK):
        sys.exit("playback.py: %s not built (it needs the xcb headers: apt-get install libxcb1-dev)" % tool)
    tmp = tempfile.mkdtemp(prefix="tarvelin-floor-")
    xvfb = None
    try:
        xvfb, display = start_xvfb(tmp)
        runtime = os.path.join(tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, HOME=tmp)
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.call([tool], env=env)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)


def soak(args, watch, log, fades, t_go):
    end = t_go + args.minutes * 60
    print("soak: %g minutes, a line every 30 s" % args.minutes)
    print("%8s %9s %9s %8s %9s %8s %10s" % ("minute", "frames/s", "gap ms", "CPU %", "us/frame", "sw/s", "RSS MiB"))
    first_minute_rss = None
    min_fps = float("inf")
    while time.monotonic() < end:
        watch.start()
        t_start = time.monotonic()
        time.sleep(min(30, max(1, end - t_start)))
        t1 = time.monotonic()
        threads = watch.stop()
        frames = log.between(t_start, t1)
        fps, gap = frame_stats(frames, t_start, t1)
        cpu = sum(t[2] for t in threads)
        sw = sum(t[3] for t in threads)
        rss = watch.rss_kib()
        minute = (t1 - t_go) / 60
        if first_minute_rss is None and minute >= 1:
            first_minute_rss = rss
        min_fps = min(min_fps, fps)
        print("%8.1f %9.1f %9.1f %8.2f %9.0f %8.0f %10.2f" % (
            minute, fps, gap * 1000, cpu / (t1 - t_start) / 1e7, cpu / 1000 / max(1, len(frames)),
            sw / (t1 - t_start), rss / 1024), flush=True)
    whole, broken, _ = check_fades(log.between(t_go, time.monotonic()), fades)
    print("lowest frames/s in a sample: %.1f" % min_fps)
    if first_minute_rss is not None:
        print("resident memory growth after the first minute: %.2f MiB" % ((watch.rss_kib() - first_minute_rss) / 1024))
    print("fades since Go: %d whole, %d with lost or repeated frames" % (whole, broken))


if __name__ == "__main__":
    sys.exit(main())

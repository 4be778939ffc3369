"""The processes the benchmarks start: what /proc says of them, and ending them."""

import os
import signal
import subprocess


def cpu_and_wakeups(pid):
    """CPU time in ns and voluntary context switches (its wake-ups), summed over every thread."""
    cpu_ns = 0
    switches = 0
    task_dir = "/proc/%d/task" % pid
    for task in os.listdir(task_dir):
        try:
            with open(os.path.join(task_dir, task, "schedstat")) as f:
                cpu_ns += int(f.read().split()[0])
            with open(os.path.join(task_dir, task, "status")) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return cpu_ns, switches


def stop(process):
    """Ends a subprocess.Popen: SIGTERM, then SIGKILL if it is still there after 10 s."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()

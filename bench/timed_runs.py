"""Timed runs for the benchmark scripts: each command is spawned with standard input, output and
error on /dev/null (a program name without a slash is looked up on PATH), and its wall time is
taken with a monotonic clock (time.perf_counter_ns) around posix_spawn and wait4."""

import os
import sys
import time


class Runner:
    """Spawns commands in the given environment (default: this process's), timing each."""

    def __init__(self, env=None):
        self.env = os.environ if env is None else env
        self.devnull = os.open(os.devnull, os.O_RDWR)
        self.actions = [(os.POSIX_SPAWN_DUP2, self.devnull, fd) for fd in (0, 1, 2)]

    def timed(self, argv):
        """Wall nanoseconds and exit status of one run."""
        start = time.perf_counter_ns()
        pid = os.posix_spawnp(argv[0], argv, self.env, file_actions=self.actions)
        _, status, _ = os.wait4(pid, 0)
        elapsed = time.perf_counter_ns() - start
        return elapsed, os.waitstatus_to_exitcode(status)

    def run(self, *commands):
        """Wall nanoseconds of the commands run one after the other; the script ends when one
        fails."""
        total = 0
        for argv in commands:
            elapsed, status = self.timed(argv)
            if status != 0:
                sys.exit(f"failed: {' '.join(argv)}")
            total += elapsed
        return total

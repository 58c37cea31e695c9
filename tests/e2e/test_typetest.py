"""End-to-end tests of typetest: the built program run as a user would.

    python3 test_typetest.py --program PATH [--traced PATH]
                             [--runner=WORD ...] [unittest arguments]

--runner may be given more than once; its words, in order, form a command
that every program is started under (a Wine wrapper, say). --traced names the
build of the program that records its calls of the Windows operations; its
trace (format in tests/traced/traced_main.cpp) goes to the file named by
TYPETEST_TRACE.
"""

import argparse
import contextlib
import errno
import os
import pty
import select
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from dataclasses import dataclass

EXPECTED = 'int->65000\nint->65000\n[]string->["строка1" "строка2"]\n'.encode()

TIMEOUT = 60  # seconds; generous, for slow runners

# How long to keep reading a terminal after the program has exited, for output
# still on its way through the terminal.
PTY_GRACE = 2.0

PROGRAM = None
TRACED = None
RUNNER = []

# The ways the program's standard output can be set up.
FILE = "file"
PIPE = "pipe"
CLOSED = "closed"  # descriptor 1 not open at all
FULL = "/dev/full"  # every write fails with ENOSPC
BROKEN_PIPE = "broken pipe"  # a pipe whose read end is already closed
TERMINAL = "terminal"  # a pseudo-terminal with output processing off

# As `stdin`: descriptor 0 not open at all.
CLOSED_STDIN = object()


@dataclass
class Result:
    returncode: int
    stdout: bytes | None  # None when the output could not be read back
    stderr: bytes


def run(program, stdout, args=(), stdin=None, env=None):
    """Runs `program` with its standard output set up as `stdout` (one of the
    kinds above) and standard input from /dev/null, from the given bytes, or
    closed (CLOSED_STDIN)."""
    command = [*RUNNER, program, *args]
    if env is None:
        env = {k: v for k, v in os.environ.items() if k != "TYPETEST_TRACE"}
    to_close = []
    if stdin is CLOSED_STDIN:
        to_close.append(0)
    if stdout == CLOSED:
        to_close.append(1)
    data = stdin if isinstance(stdin, bytes) else None
    options = dict(
        stdin=subprocess.PIPE if data is not None else subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        env=env,
        # Runs in the child after its descriptors are set up, just before exec.
        preexec_fn=(lambda: [os.close(fd) for fd in to_close]) if to_close else None,
    )

    if stdout == TERMINAL:
        assert data is None, "no input is fed to a program on a terminal"
        return _run_on_terminal(command, options)

    with contextlib.ExitStack() as stack:
        read_back = None
        if stdout == FILE:
            target = stack.enter_context(tempfile.TemporaryFile())
            read_back = lambda: (target.seek(0), target.read())[1]
        elif stdout == PIPE:
            target = subprocess.PIPE
        elif stdout == CLOSED:
            target = subprocess.DEVNULL  # closed again in the child
        elif stdout == FULL:
            target = stack.enter_context(open("/dev/full", "wb"))
        elif stdout == BROKEN_PIPE:
            reader, target = os.pipe()
            os.close(reader)
            stack.callback(os.close, target)
        else:
            raise ValueError(stdout)
        with subprocess.Popen(command, stdout=target, **options) as child:
            try:
                out, err = child.communicate(data, timeout=TIMEOUT)
            except BaseException:
                child.kill()
                raise
        if read_back:
            out = read_back()
        return Result(child.returncode, out, err)


def _run_on_terminal(command, options):
    # Output processing would turn "\n" into "\r\n"; off, the bytes read from
    # the master are exactly those written.
    master, slave = pty.openpty()
    try:
        attributes = termios.tcgetattr(slave)
        attributes[1] &= ~termios.OPOST
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        with subprocess.Popen(command, stdout=slave, **options) as child:
            os.close(slave)
            slave = None
            try:
                out = _read_terminal(master, child)
                _, err = child.communicate(timeout=TIMEOUT)
            except BaseException:
                child.kill()
                raise
        return Result(child.returncode, out, err)
    finally:
        os.close(master)
        if slave is not None:
            os.close(slave)


def _read_terminal(master, child):
    """Everything from `master` until the terminal hangs up (EIO), or, should
    something else keep it open, until the child has exited and nothing more
    comes for PTY_GRACE seconds."""
    chunks = []
    deadline = time.monotonic() + TIMEOUT
    exited_at = None
    while True:
        now = time.monotonic()
        if now > deadline:
            raise subprocess.TimeoutExpired(child.args, TIMEOUT)
        if exited_at is None and child.poll() is not None:
            exited_at = now
        if exited_at is not None and now - exited_at > PTY_GRACE:
            break
        ready, _, _ = select.select([master], [], [], 0.1)
        if not ready:
            continue
        try:
            chunk = os.read(master, 4096)
        except OSError as e:
            if e.errno == errno.EIO:
                break
            raise
        if not chunk:
            break
        chunks.append(chunk)
        if exited_at is not None:
            exited_at = time.monotonic()
    return b"".join(chunks)


def run_traced(stdout):
    """Runs the recording build; returns its result and its trace split at
    each "\n" (so a whole trace ends in an empty string), or None when no
    trace was written."""
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "trace.txt")
        env = dict(os.environ, TYPETEST_TRACE=path)
        result = run(TRACED, stdout, env=env)
        try:
            with open(path, "rb") as f:
                trace = f.read().decode()
        except FileNotFoundError:
            trace = None
    return result, None if trace is None else trace.split("\n")


HAS_DEV_FULL = os.path.exists("/dev/full")


class OutputTest(unittest.TestCase):
    def assert_quiet_success(self, result):
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)

    def test_file_gets_the_three_lines(self):
        argument_cases = [
            [],
            [""],
            ["", ""],
            ['"', "'", '\\"', 'a "b" c'],
            ["строка1", "日本語", "\U0001F600"],
            ["--help"],
            ["-h", "--version", "-"],
            ["%d", "%T", "%q", "%s%s%s%n"],
            ["a\nb", "\t", " "],
        ]
        for args in argument_cases:
            with self.subTest(args=args):
                result = run(PROGRAM, FILE, args=args)
                self.assert_quiet_success(result)
                self.assertEqual(result.stdout, EXPECTED)

    def test_standard_input_is_ignored(self):
        stdin_cases = [
            ("/dev/null", None),
            ("closed", CLOSED_STDIN),
            ("a line", b"int->1\n"),
            ("no newline", b"xyz"),
            ("binary", bytes(range(256))),
            ("more than a pipe holds", b"x" * (1 << 20)),
        ]
        for name, stdin in stdin_cases:
            with self.subTest(stdin=name):
                result = run(PROGRAM, FILE, stdin=stdin)
                self.assert_quiet_success(result)
                self.assertEqual(result.stdout, EXPECTED)

    def test_pipe_gets_the_three_lines(self):
        result = run(PROGRAM, PIPE)
        self.assert_quiet_success(result)
        self.assertEqual(result.stdout, EXPECTED)

    def test_terminal_shows_the_three_lines(self):
        result = run(PROGRAM, TERMINAL)
        self.assert_quiet_success(result)
        self.assertEqual(result.stdout, EXPECTED)

    def test_nowhere_to_write_still_succeeds(self):
        kinds = [CLOSED, BROKEN_PIPE]
        if HAS_DEV_FULL:
            kinds.append(FULL)
        for kind in kinds:
            with self.subTest(stdout=kind):
                # A death by SIGPIPE would show as -13, not 0.
                self.assert_quiet_success(run(PROGRAM, kind))


def file_writes(result, written):
    return [f"WriteFile {n} same nooverlapped {result} {written(n)}"
            for n in (11, 11, 44)]


START_FILE = ["GetStdHandle -11 valid", "GetConsoleMode same 0", "main"]
WRITTEN = file_writes(1, lambda n: n)
FAILED = file_writes(0, lambda n: 0)
END = ["return 0"]

TRACES = {
    FILE: START_FILE + WRITTEN + END,
    PIPE: START_FILE + WRITTEN + END,
    FULL: START_FILE + FAILED + END,
    BROKEN_PIPE: START_FILE + FAILED + END,
    CLOSED: ["GetStdHandle -11 invalid", "main"] + END,
    TERMINAL: ["GetStdHandle -11 valid", "GetConsoleMode same 1", "main"]
    + [f"WriteConsoleW {n} same noreserved 1 {n}" for n in (11, 11, 32)]
    + END,
}


class TraceTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        if TRACED is None:
            self.skipTest("no --traced program given")

    def test_calls_of_the_windows_operations(self):
        for kind, expected in TRACES.items():
            if kind == FULL and not HAS_DEV_FULL:
                continue
            with self.subTest(stdout=kind):
                result, trace = run_traced(kind)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)
                self.assertEqual(trace, [*expected, ""])
                if result.stdout is not None and kind != CLOSED:
                    self.assertEqual(result.stdout, EXPECTED)


def main():
    global PROGRAM, TRACED, RUNNER
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program", required=True)
    parser.add_argument("--traced")
    parser.add_argument("--runner", action="append", default=[])
    options, rest = parser.parse_known_args()
    PROGRAM, TRACED, RUNNER = options.program, options.traced, options.runner
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()

"""End-to-end tests of typetest: the built program run as a user would.

    python3 test_typetest.py --program PATH [--traced PATH]
                             [--runner=WORD ...] [--windows]
                             [--launcher PATH] [--objdump PATH]
                             [unittest arguments]

--runner may be given more than once; its words, in order, form a command
that every program is started under (a Wine wrapper, say). --traced names the
build of the program that records its calls of the Windows operations; its
trace (format in tests/traced/traced_main.cpp) goes to the file named by
TYPETEST_TRACE.

--windows: the programs are Windows exes and the runner is Wine. Then NUL is
reached through cmd, --launcher names launch_without_stdout.exe (it starts a
program with no standard output handle) and --objdump the target's objdump,
for checking the exe's format and imports.
"""

import argparse
import contextlib
import errno
import fcntl
import os
import pty
import re
import select
import struct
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
WINDOWS = False
LAUNCHER = None
OBJDUMP = None

# The ways the program's standard output can be set up.
FILE = "file"
PIPE = "pipe"
CLOSED = "closed"  # descriptor 1 not open at all
FULL = "/dev/full"  # every write fails with ENOSPC
BROKEN_PIPE = "broken pipe"  # a pipe whose read end is already closed
TERMINAL = "terminal"  # a pseudo-terminal with output processing off
NUL_DEVICE = "NUL"  # /dev/null; under Windows, NUL opened by cmd
# Windows only, through the launcher: no standard output handle at all,
# given as INVALID_HANDLE_VALUE or as NULL.
NO_HANDLE = "no handle"
NULL_HANDLE = "NULL handle"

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
    closed (CLOSED_STDIN). For NUL_DEVICE under Windows, and for the
    launcher's kinds, `stdout` of the result is what the command in front
    (cmd, the launcher) wrote: the program's output must not show there."""
    command = [*RUNNER, program, *args]
    if env is None:
        env = {k: v for k, v in os.environ.items() if k != "TYPETEST_TRACE"}
    if stdout == NUL_DEVICE and WINDOWS:
        # Separate words: Wine would escape quotes within one, and cmd would
        # not take the escapes out again.
        command = [*RUNNER, "cmd", "/c", program, *args, ">", "NUL"]
    elif stdout in (NO_HANDLE, NULL_HANDLE):
        assert LAUNCHER is not None, "no --launcher given"
        null = ["--null"] if stdout == NULL_HANDLE else []
        command = [*RUNNER, LAUNCHER, *null, program, *args]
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
        if WINDOWS:
            # Wine's console encodes what it shows for the Unix locale, and
            # LC_ALL wins over any LANG or LC_CTYPE the tests run with.
            options["env"] = dict(env, LC_ALL="C.UTF-8")
        return _run_on_terminal(command, options)

    with contextlib.ExitStack() as stack:
        read_back = None
        if stdout in (FILE, NO_HANDLE, NULL_HANDLE):
            target = stack.enter_context(tempfile.TemporaryFile())
            read_back = lambda: (target.seek(0), target.read())[1]
        elif stdout == PIPE or (stdout == NUL_DEVICE and WINDOWS):
            target = subprocess.PIPE
        elif stdout == NUL_DEVICE:
            target = subprocess.DEVNULL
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
        # Wide enough that no line is wrapped (Wine's console wraps at the
        # terminal's width, 80 columns when it has none).
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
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


# What Wine's console adds around each write: the cursor hidden, then shown
# again, and "\r\n" for "\n" (conhost's own; the pty adds no more with
# output processing off).
_WINE_CURSOR = re.compile(rb"\x1b\[\?25[lh]")


def shown_on_terminal(raw):
    """The text the terminal showed: `raw` as read from it, less what Wine's
    console adds."""
    if not WINDOWS:
        return raw
    return _WINE_CURSOR.sub(b"", raw).replace(b"\r\n", b"\n")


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
        self.assertEqual(shown_on_terminal(result.stdout), EXPECTED)

    def test_nowhere_to_write_still_succeeds(self):
        kinds = [CLOSED, BROKEN_PIPE, NUL_DEVICE]
        if HAS_DEV_FULL:
            kinds.append(FULL)
        if WINDOWS:
            kinds += [NO_HANDLE, NULL_HANDLE]
        for kind in kinds:
            with self.subTest(stdout=kind):
                # A death by SIGPIPE would show as -13, not 0.
                result = run(PROGRAM, kind)
                self.assert_quiet_success(result)
                # Where it can be read: nothing got past cmd or the launcher.
                if result.stdout is not None:
                    self.assertEqual(result.stdout, b"")


def file_writes(result, written):
    return [f"WriteFile {n} same nooverlapped {result} {written(n)}"
            for n in (11, 11, 44)]


START_FILE = ["GetStdHandle -11 valid", "GetConsoleMode same 0", "main"]
WRITTEN = file_writes(1, lambda n: n)
FAILED = file_writes(0, lambda n: 0)
END = ["return 0"]

NO_STD_HANDLE = ["GetStdHandle -11 invalid", "main"] + END
FAILING_HANDLE = START_FILE + FAILED + END

TRACES = {
    FILE: START_FILE + WRITTEN + END,
    PIPE: START_FILE + WRITTEN + END,
    NUL_DEVICE: START_FILE + WRITTEN + END,
    FULL: FAILING_HANDLE,
    BROKEN_PIPE: FAILING_HANDLE,
    CLOSED: NO_STD_HANDLE,
    TERMINAL: ["GetStdHandle -11 valid", "GetConsoleMode same 1", "main"]
    + [f"WriteConsoleW {n} same noreserved 1 {n}" for n in (11, 11, 32)]
    + END,
}


def expected_traces():
    """Each kind of standard output with the traces accepted for it."""
    traces = {kind: [trace] for kind, trace in TRACES.items()
              if kind != FULL or HAS_DEV_FULL}
    if WINDOWS:
        # Wine gives a closed descriptor 1 to its own use (its working
        # folder, read-only), so the program gets a handle whose writes fail.
        traces[CLOSED] = [FAILING_HANDLE]
        # Windows hands the child the value given (INVALID_HANDLE_VALUE, or
        # NULL), but Wine 8 gives NULL for both. NULL is not
        # INVALID_HANDLE_VALUE, so the program takes it as a handle, and its
        # writes fail. Either way nothing is written and the exit status is 0;
        # so both shapes, and only these, are right.
        traces[NO_HANDLE] = [NO_STD_HANDLE, FAILING_HANDLE]
        traces[NULL_HANDLE] = [NO_STD_HANDLE, FAILING_HANDLE]
    return traces


# What each kind of standard output shows, where it can be read back.
SHOWN = {FILE: EXPECTED, PIPE: EXPECTED, TERMINAL: EXPECTED}


class TraceTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        if TRACED is None:
            self.skipTest("no --traced program given")

    def test_calls_of_the_windows_operations(self):
        for kind, accepted in expected_traces().items():
            with self.subTest(stdout=kind):
                result, trace = run_traced(kind)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)
                if len(accepted) == 1:
                    self.assertEqual(trace, [*accepted[0], ""])
                else:
                    self.assertIn(trace, [[*a, ""] for a in accepted])
                if result.stdout is not None:
                    shown = result.stdout
                    if kind == TERMINAL:
                        shown = shown_on_terminal(shown)
                    self.assertEqual(shown, SHOWN.get(kind, b""))


class ImageTest(unittest.TestCase):
    """The Windows exe itself: what it is and what it needs to run."""

    def setUp(self):
        if OBJDUMP is None:
            self.skipTest("no --objdump given")

    def objdump(self, option):
        return subprocess.run([OBJDUMP, option, PROGRAM], capture_output=True,
                              text=True, check=True, timeout=TIMEOUT).stdout

    def test_is_a_32_bit_x86_console_program(self):
        self.assertRegex(self.objdump("-f"),
                         r"file format pei-i386\n+architecture: i386,")
        headers = self.objdump("-p")
        self.assertRegex(headers, r"\nMagic\s+010b\s+\(PE32\)\n")
        # A GUI program would get no console and no standard output.
        self.assertRegex(headers, r"\nSubsystem\s+00000003\s+\(Windows CUI\)\n")

    def test_imports_only_kernel32_and_msvcrt(self):
        # Windows' own DLLs only; any other (libstdc++, libgcc, winpthread)
        # would have to be shipped with the exe.
        imported = {name.lower() for name in
                    re.findall(r"DLL Name: (\S+)", self.objdump("-p"))}
        self.assertIn("kernel32.dll", imported)  # the listing was understood
        self.assertEqual(imported - {"kernel32.dll", "msvcrt.dll"}, set())


@contextlib.contextmanager
def wine_server_kept_up():
    """Keeps one Windows program running, with none of our pipes, while the
    tests run. Wine's server, started by whichever program needs it first,
    keeps that program's standard error open until it exits itself, some
    seconds after the last program; a test reading standard error to its end
    would wait for that each time the server had to be started anew."""
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # cmd reads commands from its input until it ends.
    keeper = subprocess.Popen([*RUNNER, "cmd"], stdin=subprocess.PIPE, **quiet)
    try:
        # Once this has run, a server is up, started by it or by the keeper.
        subprocess.run([*RUNNER, "cmd", "/c", "exit"], stdin=subprocess.DEVNULL,
                       timeout=TIMEOUT, **quiet)
        yield
    finally:
        keeper.stdin.close()
        try:
            keeper.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            keeper.kill()
            keeper.wait()


def main():
    global PROGRAM, TRACED, RUNNER, WINDOWS, LAUNCHER, OBJDUMP
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program", required=True)
    parser.add_argument("--traced")
    parser.add_argument("--runner", action="append", default=[])
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--launcher")
    parser.add_argument("--objdump")
    options, rest = parser.parse_known_args()
    PROGRAM, TRACED, RUNNER = options.program, options.traced, options.runner
    WINDOWS, LAUNCHER, OBJDUMP = options.windows, options.launcher, options.objdump
    if WINDOWS and LAUNCHER is None:
        parser.error("--windows needs --launcher")
    with wine_server_kept_up() if WINDOWS else contextlib.nullcontext():
        program = unittest.main(argv=[sys.argv[0], *rest], exit=False)
    sys.exit(not program.result.wasSuccessful())


if __name__ == "__main__":
    main()

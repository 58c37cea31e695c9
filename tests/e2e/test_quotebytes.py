"""End-to-end tests of quotebytes, the quoting driver: bytes in on standard
input, their quoted text out on standard output, byte for byte.

    python3 test_quotebytes.py --program PATH [--runner=WORD ...]
"""

import argparse
import subprocess
import sys
import unittest

PROGRAM = None
RUNNER = []
TIMEOUT = 60


def quotebytes(data):
    return subprocess.run([*RUNNER, PROGRAM], input=data, capture_output=True,
                          timeout=TIMEOUT)


class QuotebytesTest(unittest.TestCase):
    def test_table(self):
        cases = [
            (b"", b'""'),
            ("строка1".encode(), '"строка1"'.encode()),
            (b'a"b\\c', b'"a\\"b\\\\c"'),
            # What a text mode would change on Windows: CR LF, and Ctrl-Z,
            # which ends a text file there.
            (b"a\r\nb\x1ac", b'"a\\r\\nb\\x1ac"'),
            (b"\x00\x7f\xff", b'"\\x00\\u007f\\xff"'),
            ("\u00a0\U0001f600\U000e0001".encode(),
             '"\\u00a0\U0001f600\\U000e0001"'.encode()),
            (b"\xed\xa0\x80\xf4\x90\x80\x80",
             b'"\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"'),
        ]
        for data, expected in cases:
            with self.subTest(data=data):
                result = quotebytes(data)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.stdout, expected)

    def test_every_byte_value(self):
        # All 256 bytes in order: no two of them make a valid sequence, so
        # each is quoted alone, and none is lost or added on the way.
        named = {0x07: "a", 0x08: "b", 0x09: "t", 0x0A: "n", 0x0B: "v",
                 0x0C: "f", 0x0D: "r", 0x22: '"', 0x5C: "\\"}

        def alone(b):
            if b in named:
                return "\\" + named[b]
            if 0x20 <= b < 0x7F:
                return chr(b)
            if b == 0x7F:
                return "\\u007f"
            return f"\\x{b:02x}"

        expected = ('"' + "".join(alone(b) for b in range(256)) + '"').encode()
        result = quotebytes(bytes(range(256)))
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, expected)

    def test_large_input(self):
        # More than a pipe holds, and more than one read.
        data = b"plain \x01" * 200_000
        result = quotebytes(data)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b'"' + b"plain \\x01" * 200_000 + b'"')


def main():
    global PROGRAM, RUNNER
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program", required=True)
    parser.add_argument("--runner", action="append", default=[])
    options, rest = parser.parse_known_args()
    PROGRAM, RUNNER = options.program, options.runner
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()

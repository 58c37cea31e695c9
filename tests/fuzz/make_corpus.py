#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus into tests/fuzz/corpus/.

Each file is a small input that reaches one way of quoting: every escape form,
each kind of invalid UTF-8, and characters on either side of what Unicode
8.0.0 assigns. The files are committed; rerun this only to change them.
"""

import pathlib


def u(*code_points):
    # Encodes code points as UTF-8, surrogates included, so that the encoded
    # surrogates can be written on purpose.
    return "".join(map(chr, code_points)).encode("utf-8", "surrogatepass")


SEEDS = {
    "empty": b"",
    "ascii-sentence": b"plain ASCII text, with spaces and punctuation: ~!@#$%^&*()_+{}|<>?",
    "quote-backslash": b'say "hi" \\ back\\slash \\"',
    "named-escapes": b"\a\b\f\n\r\t\v",
    "c0-controls": bytes(range(0x20)),
    "del-7f": b"\x7f",
    "c1-controls-u0080-u009f": u(*range(0x80, 0xA0)),
    "nbsp-shy": u(0xA0, 0xAD),
    "cyrillic": "строка".encode(),
    "combining-mark": u(0x65, 0x301),
    "two-byte-edges-0080-07ff": u(0x80, 0xA1, 0x7FF),
    "three-byte-edges": u(0x800, 0xD7FF, 0xE000, 0xFFFD),
    "four-byte-edges": u(0x10000, 0x10FFFF),
    "emoji-1f600": u(0x1F600),
    "new-in-8.0-08b3": u(0x8B3),
    "new-in-8.0-1f917": u(0x1F917),
    "unassigned-in-8.0-08b5": u(0x8B5),
    "unassigned-in-8.0-1f923": u(0x1F923),
    "unassigned-0378": u(0x378),
    "private-use": u(0xE000, 0xF8FF, 0xF0000, 0x10FFFD),
    "format-characters": u(0x200B, 0x61C, 0xFEFF, 0xE0001),
    "separators": u(0x2028, 0x2029, 0x3000),
    "noncharacters": u(0xFDD0, 0xFFFE, 0xFFFF, 0x1FFFF, 0x10FFFF),
    "stray-continuation": b"\x80a\xbfb\x80\x80",
    "c0-c1": b"\xc0\x80\xc1\xbf\xc0",
    "f5-ff": b"".join(bytes([b, 0x80, 0x80, 0x80]) for b in range(0xF5, 0x100)),
    "overlong-2byte": b"\xc0\xaf\xc1\x81",
    "overlong-3byte": b"\xe0\x80\xaf\xe0\x9f\xbf",
    "overlong-4byte": b"\xf0\x80\x80\xaf\xf0\x8f\xbf\xbf",
    "surrogate-d800": u(0xD800),
    "surrogate-dfff": u(0xDFFF),
    "surrogate-pair-cesu": u(0xD83D, 0xDE00),
    "above-10ffff": b"\xf4\x90\x80\x80\xf7\xbf\xbf\xbf",
    "truncated-2byte": b"\xc3z\xc3",
    "truncated-3byte": b"\xe2\x82z\xe2\x82",
    "truncated-4byte": b"\xf0\x9f\x98z\xf0\x9f\x98",
    "lead-before-valid": b"\xd1\xd1\x81",
    "all-bytes": bytes(range(0x100)),
    # Runs longer than a machine word with a byte to escape at varying offsets.
    "long-runs": b"0123456789abcdef\"0123456\\89abcdef01234\x7f" + u(0x441) + b"0123456789\n",
    "mixed": b"x=" + u(0x436, 0x1F600, 0xA0) + b"\t\"\\\x00\xff" + u(0xD800, 0x1F923) + b"end",
}


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus"
    folder.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()

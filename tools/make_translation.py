#!/usr/bin/env python3
"""Makes the translation table assets/Translation.Ini from its UTF-8 source.

The table the program reads is UTF-16 little-endian with the byte-order mark
FF FE, CR LF between lines and no line end after the last line. The source,
tools/translation/translation.source.ini, is plain UTF-8 with LF line ends so
that it is easy to edit and to review.

Before writing, the source is checked against the rules the program's reader
relies on: the four sections in their order, headers that are exactly
"[name]", no "[" on any other line, comment lines without "=", entry keys
written as plain decimal numbers, one entry per key and section, and German
texts that are unique (a German text is looked up by its value).

Usage: make_translation.py [SOURCE [OUTPUT]]
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SOURCE = os.path.join(HERE, "translation", "translation.source.ini")
DEFAULT_OUTPUT = os.path.join(HERE, "..", "assets", "Translation.Ini")
SECTIONS = ["Deutsch", "English", "Swedish", "Czech"]
KEY = re.compile(r"(0|[1-9][0-9]*)\Z")


def check(lines):
    """Returns a list of problems found in the source lines."""
    problems = []
    sections = []
    current = None
    keys = {}
    german_values = {}
    for number, line in enumerate(lines, start=1):
        where = f"line {number}"
        if "\r" in line:
            problems.append(f"{where}: carriage return inside a line")
        if line.startswith("[") and line.endswith("]") and line.count("[") == 1 \
                and line.count("]") == 1:
            current = line[1:-1]
            sections.append(current)
            keys[current] = set()
            continue
        if "[" in line:
            problems.append(f"{where}: '[' outside a section header")
        if line.strip(" \t") == "":
            continue
        if line.startswith(";"):
            if "=" in line:
                problems.append(f"{where}: comment holds '='")
            continue
        if "=" not in line:
            problems.append(f"{where}: neither entry, comment nor empty line")
            continue
        if current is None:
            problems.append(f"{where}: entry before the first section")
            continue
        key, value = line.split("=", 1)
        if not KEY.match(key):
            problems.append(f"{where}: key {key!r} is no plain decimal number")
        if key in keys[current]:
            problems.append(f"{where}: key {key} twice in section {current}")
        keys[current].add(key)
        if value != value.strip(" \t"):
            problems.append(f"{where}: text begins or ends with a blank")
        if current == "Deutsch":
            if value in german_values:
                problems.append(
                    f"{where}: German text {value!r} also at key {german_values[value]}")
            german_values[value] = key
    if sections != SECTIONS:
        problems.append(f"sections are {sections}, expected {SECTIONS}")
    return problems


def main() -> int:
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT
    with open(source, encoding="utf-8") as handle:
        text = handle.read()
    if text.startswith("\ufeff"):
        text = text[1:]
    lines = text.split("\n")
    while lines and lines[-1] == "":
        lines.pop()
    problems = check(lines)
    if problems:
        for problem in problems:
            print(f"{source}: {problem}", file=sys.stderr)
        return 1
    data = b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le")
    tmp = output + ".tmp"
    with open(tmp, "wb") as handle:
        handle.write(data)
    os.replace(tmp, output)
    print(f"{output}: {len(lines)} lines, {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that the documents show the tree as it is.

- Every C++ or CMake example in a document is marked with the file it comes
  from, <!-- example: PATH --> on the line before its fence, and its lines stand
  in that file in the same order: consecutive, but for a line "..." in the
  example, which stands for lines left out.
- Every path of the tree that a document names in backticks exists.

usage: check_docs.py SOURCE_DIR DOCUMENT...
"""
import pathlib
import re
import sys

FENCE = re.compile(r"^```(\w*)\s*$")
MARK = re.compile(r"^<!-- example: (\S+) -->$")
FOLDERS = "archive|backdrop|bench|cmake|demo|dialogs|docs|driver|install|platform|probe|resources|shell|tests|tools|unsetup"
NAMED_PATH = re.compile(r"`((?:" + FOLDERS + r")/[^`\s<>*]*)`")
CHECKED_LANGUAGES = {"cpp", "cmake"}


def blocks(lines):
    # (language, mark, first line number, lines) of each fenced block.
    found, i = [], 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match:
            i += 1
            continue
        mark = MARK.match(lines[i - 1].strip()) if i > 0 else None
        end = i + 1
        while end < len(lines) and not FENCE.match(lines[end]):
            end += 1
        found.append((match.group(1), mark.group(1) if mark else None, i + 1, lines[i + 1 : end]))
        i = end + 1
    return found


def stands_in(example, source):
    # Whether the example's runs of lines, split at "...", stand in the source
    # in order, each run consecutive.
    runs, run = [], []
    for line in example:
        if line.strip() == "...":
            runs.append(run)
            run = []
        else:
            run.append(line.rstrip())
    runs.append(run)
    start = 0
    for run in (r for r in runs if r):
        at = next((i for i in range(start, len(source) - len(run) + 1) if source[i : i + len(run)] == run), None)
        if at is None:
            return False
        start = at + len(run)
    return True


def check(top, document):
    problems = []
    lines = document.read_text(encoding="utf-8").splitlines()
    for language, mark, number, example in blocks(lines):
        if language not in CHECKED_LANGUAGES:
            continue
        where = f"{document.name}:{number}"
        if mark is None:
            problems.append(f"{where}: a {language} example without <!-- example: PATH --> before it")
        elif not (top / mark).is_file():
            problems.append(f"{where}: the example's file {mark} does not exist")
        elif not stands_in(example, [l.rstrip() for l in (top / mark).read_text(encoding="utf-8").splitlines()]):
            problems.append(f"{where}: the example is not what {mark} holds")
    for number, line in enumerate(lines, 1):
        for path in NAMED_PATH.findall(line):
            if not (top / path.rstrip(":")).exists():
                problems.append(f"{document.name}:{number}: names {path}, which is not in the tree")
    return problems


def main():
    top = pathlib.Path(sys.argv[1])
    problems = []
    for name in sys.argv[2:]:
        problems += check(top, pathlib.Path(name))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

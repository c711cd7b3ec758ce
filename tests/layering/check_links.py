#!/usr/bin/env python3
"""Checks that the table of direct links in docs/architecture.md is the build's own.

usage: check_links.py ARCHITECTURE_MD LINKS_FILE
LINKS_FILE holds one line per library, "name: dep;dep;...", written by CMake from
each target's LINK_LIBRARIES.
"""
import re
import sys


def documented(path):
    rows = {}
    in_table = False
    for line in open(path, encoding="utf-8"):
        if line.startswith("<!-- links:"):
            in_table = True
            continue
        if in_table:
            if not line.startswith("|"):
                break
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if cells[0] in ("library", "") or set(cells[0]) <= set("-"):
                continue
            rows[cells[0]] = set(cells[1].split())
    return rows


def built(path):
    rows = {}
    for line in open(path, encoding="utf-8"):
        name, _, deps = line.strip().partition(":")
        rows[name.strip()] = {d for d in re.split(r"[;\s]+", deps) if d}
    return rows


def main():
    doc, build = documented(sys.argv[1]), built(sys.argv[2])
    problems = []
    for name in sorted(set(doc) | set(build)):
        if doc.get(name) != build.get(name):
            problems.append(f"{name}: documented {sorted(doc.get(name, []))}, built {sorted(build.get(name, []))}")
    if not doc:
        problems.append("no link table found in " + sys.argv[1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

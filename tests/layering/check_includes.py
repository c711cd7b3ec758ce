#!/usr/bin/env python3
"""Checks that no room of setup includes a header of a room above it.

The libraries link downward only (see the top CMakeLists.txt); this check covers
what the linker cannot see: a header of a higher room included for its macros,
types or declarations. The headers of setup_base and archive_format, which every
room shares, may be included anywhere.

usage: check_includes.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Each room and the rooms whose headers it may include besides its own.
BELOW = {
    "archive": set(),
    "install": {"archive"},
    "dialogs": {"install", "archive"},
    "shell": {"dialogs", "install", "archive"},
    "backdrop": set(),
    "driver": {"shell", "dialogs", "install", "archive", "backdrop"},
    "probe": set(),
    "tools/mksetup": set(),
}

SHARED = {
    "archive/format.h",
    "archive/setup_context.h",
    "install/install_result.h",
    "driver/commands.h",
    "driver/window_routines.h",
    "resources/resource.h",
    "probe/probe_reply.h",
}

# The sources of setup_base: they may include only the shared headers.
BASE_SOURCES = {
    "archive/setup_context.cpp",
    "install/open_error.cpp",
    "driver/window_routines.cpp",
    "driver/message_pump.cpp",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def room_of(header):
    for room in BELOW:
        if header.startswith(room + "/"):
            return room
    return None


def main():
    top = pathlib.Path(sys.argv[1])
    problems = []
    for room, below in BELOW.items():
        for path in sorted((top / room).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                if "/" not in header:
                    header = str(path.parent.relative_to(top) / header)
                source = str(path.relative_to(top))
                if source in SHARED or source in BASE_SOURCES:
                    if header not in SHARED:
                        problems.append(f"{source}:{number}: a shared file includes {header}")
                    continue
                other = room_of(header)
                if header in SHARED or other is None or other == room or other in below:
                    continue
                problems.append(f"{source}:{number}: {room} includes {header} of {other}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that no room of setup, and no library of the layer, includes a header of
a room above it.

The libraries link downward only (see the top CMakeLists.txt and
platform/CMakeLists.txt); this check covers what the linker cannot see: a header
of a higher room included for its macros, types or declarations. The headers of
setup_base and archive_format, which every room shares, may be included anywhere.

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
    "unsetup": set(),
    "tools/mksetup": set(),
}

SHARED = {
    "archive/format.h",
    "archive/install_records.h",
    "archive/path_routines.h",
    "shell/shell_commands.h",
    "archive/setup_context.h",
    "install/install_result.h",
    "driver/commands.h",
    "driver/window_routines.h",
    "driver/run_mode.h",
    "archive/exit_codes.h",
    "resources/resource.h",
    "probe/probe_reply.h",
}

# The sources of setup_base and path_routines: they may include only the shared
# headers.
BASE_SOURCES = {
    "archive/path_routines.cpp",
    "archive/setup_context.cpp",
    "install/open_error.cpp",
    "driver/window_routines.cpp",
    "driver/message_pump.cpp",
    "driver/run_mode.cpp",
    "driver/run_log.cpp",
}

# The layer's libraries, one per folder under platform/, whose sources name each
# other's headers from there ("kernel/files.h").
LAYER_BELOW = {
    "desktop/programs": {"ddeml", "comdlg", "user", "gdi", "shell", "kernel", "desktop"},
    "comdlg": {"user", "gdi", "kernel", "desktop"},
    "ddeml": {"user", "gdi", "kernel", "desktop"},
    "user": {"gdi", "kernel", "desktop"},
    "gdi": {"kernel", "desktop"},
    "shell": {"kernel", "desktop"},
    "kernel": {"desktop"},
    "desktop": set(),
    "crt": {"desktop/programs", "comdlg", "ddeml", "user", "gdi", "shell", "kernel", "desktop"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def room_of(header, rooms):
    # The deepest room that holds the header (desktop/programs before desktop).
    for room in sorted(rooms, key=len, reverse=True):
        if header.startswith(room + "/"):
            return room
    return None


def check(top, below_of, shared=frozenset(), base_sources=frozenset()):
    problems = []
    for room, below in below_of.items():
        for path in sorted((top / room).rglob("*")):
            if path.suffix not in (".h", ".cpp") or room_of(str(path.relative_to(top)), below_of) != room:
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                if "/" not in header:
                    header = str(path.parent.relative_to(top) / header)
                source = str(path.relative_to(top))
                if source in shared or source in base_sources:
                    if header not in shared:
                        problems.append(f"{source}:{number}: a shared file includes {header}")
                    continue
                other = room_of(header, below_of)
                if header in shared or other is None or other == room or other in below:
                    continue
                problems.append(f"{source}:{number}: {room} includes {header} of {other}")
    return problems


def main():
    top = pathlib.Path(sys.argv[1])
    problems = check(top, BELOW, SHARED, BASE_SOURCES)
    problems += ["platform/" + p for p in check(top / "platform", LAYER_BELOW)]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that no room of setup, and no library of the layer, includes a header of
a room above it.

The libraries link downward only; this check covers what the linker cannot see: a
header of a higher room included for its macros, types or declarations. Every
rule comes from the build, through ROOMS_FILE (written by tests/layering/
CMakeLists.txt):

- A room is a folder and the targets whose sources all sit in it. A folder is
  below another when every target of it is linked, directly or not, by the
  other's targets; a room may include the headers of its own folder and of the
  folders below it.
- The shared headers (those that the shared libraries list among their sources,
  and the build's list of headers with no library behind them) may be included
  anywhere. The files of the shared libraries, and the shared headers
  themselves, may include only shared headers.

usage: check_includes.py SOURCE_DIR ROOMS_FILE
ROOMS_FILE: "build|folder", "shared libraries|a;b", "shared headers|h;h", then
one line per target: "name|type|folder|sources|links", lists as CMake holds them.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# A target's name: letters, digits and "_", with "::" between the parts of an
# imported one (ZLIB::ZLIB).
IDENTIFIER = re.compile(r"[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*")


class Build:
    def __init__(self, top, rooms_file):
        self.top = top
        self.targets = {}  # name: (sources relative to top, raw links)
        for line in rooms_file.read_text().splitlines():
            fields = line.split("|")
            if fields[0] == "build":
                self.build = pathlib.Path(fields[1])
            elif fields[0] == "shared libraries":
                self.shared_libraries = set(fields[1].split(";"))
            elif fields[0] == "shared headers":
                self.listed_headers = set(fields[1].split(";"))
            else:
                name, _, folder, sources, links = fields
                self.targets[name] = (self.in_tree(folder, sources), links)
        self.sources_of = {name: sources for name, (sources, _) in self.targets.items()}
        self.rooms = self.rooms_by_folder()

    def in_tree(self, folder, sources):
        # The target's sources inside the source tree, relative to its top; no
        # generated sources and no generator expressions.
        paths = []
        for source in sources.split(";"):
            if not source or source.endswith("-NOTFOUND") or "$<" in source:
                continue
            path = pathlib.Path(folder) / source
            if path.is_relative_to(self.top) and not path.is_relative_to(self.build):
                paths.append(str(path.relative_to(self.top)))
        return paths

    def closure(self, name, seen=None):
        # The targets that name links, directly or through others.
        seen = set() if seen is None else seen
        for linked in IDENTIFIER.findall(self.targets[name][1]):
            if linked in self.targets and linked not in seen:
                seen.add(linked)
                self.closure(linked, seen)
        return seen

    def rooms_by_folder(self):
        rooms = {}
        for name, sources in self.sources_of.items():
            folders = {str(pathlib.PurePath(s).parent) for s in sources}
            if len(folders) == 1:
                rooms.setdefault(folders.pop(), set()).add(name)
        return rooms

    def below(self, folder):
        linked = set().union(*(self.closure(name) for name in self.rooms[folder]))
        return {other for other, names in self.rooms.items() if other != folder and names <= linked}

    def shared_headers(self):
        declared = {s for name in self.shared_libraries for s in self.sources_of[name] if s.endswith(".h")}
        return declared | self.listed_headers

    def shared_files(self):
        return {s for name in self.shared_libraries for s in self.sources_of[name]} | self.listed_headers


def room_of(path, rooms):
    # The deepest room that holds the file (platform/desktop/programs before
    # platform/desktop).
    for room in sorted(rooms, key=len, reverse=True):
        if path.startswith(room + "/"):
            return room
    return None


def resolve(source, header):
    # Headers are named from the top of the tree, the layer's from platform/
    # ("kernel/files.h"), a header beside the source by its name alone.
    if "/" not in header:
        return str(pathlib.PurePath(source).parent / header)
    return "platform/" + header if source.startswith("platform/") else header


def check(build):
    problems = []
    shared, shared_files = build.shared_headers(), build.shared_files()
    problems += [f"{h}: a shared header that is not in the tree" for h in sorted(shared) if not (build.top / h).is_file()]
    for room in sorted(build.rooms):
        below = build.below(room)
        for path in sorted((build.top / room).rglob("*")):
            source = str(path.relative_to(build.top))
            if path.suffix not in (".h", ".cpp") or room_of(source, build.rooms) != room:
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = resolve(source, match.group(1))
                if source in shared_files:
                    if header not in shared:
                        problems.append(f"{source}:{number}: a shared file includes {header}")
                    continue
                other = room_of(header, build.rooms)
                if header in shared or other is None or other == room or other in below:
                    continue
                problems.append(f"{source}:{number}: {room} includes {header} of {other}")
    return problems


def main():
    build = Build(pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]))
    problems = check(build)
    if not build.rooms or not build.shared_libraries <= set(build.targets):
        problems.append("the build's rooms file names no rooms or an unknown shared library")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The desktop as a person sees it, to tell whether an uninstall left it as it
was: every file and directory of drive C (INI files as their sections that hold
keys, so a section left empty counts as none, and an INI file with none as no
file), and the shell's groups and program items.

usage: desktop-state.py save DESKTOP_DIR DESKTOP_FILE STATE.json
       desktop-state.py compare DESKTOP_DIR DESKTOP_FILE STATE.json
  DESKTOP_DIR   the directory of the desktop file: drive c/ and shell.txt
  DESKTOP_FILE  its desktop file, for the shell's groups before shell.txt exists"""
import hashlib
import json
import os
import sys


def ini_sections(data):
    out, section, keys = [], None, []
    for line in data.decode("latin-1").splitlines():
        line = line.strip()
        if not line:
            continue
        if line.startswith("["):
            if keys:
                out.append([section, keys])
            section, keys = line[1:line.find("]")], []
        else:
            keys.append(line)
    if keys:
        out.append([section, keys])
    return out


def files_of(top):
    state = {}
    root = os.path.join(top, "c")
    for base, dirs, files in os.walk(root):
        rel = os.path.relpath(base, root).replace("/", "\\")
        if rel != ".":
            state["C:\\" + rel + "\\"] = "directory"
        for name in files:
            path = os.path.join(base, name)
            key = "C:\\" + os.path.relpath(path, root).replace("/", "\\")
            with open(path, "rb") as f:
                data = f.read()
            if name.lower().endswith(".ini"):
                sections = ini_sections(data)
                if sections:
                    state[key] = sections
            else:
                state[key] = hashlib.sha256(data).hexdigest()
    return state


def shell_of(top, desktop_file):
    path = os.path.join(top, "shell.txt")
    if os.path.exists(path):
        with open(path, encoding="latin-1") as f:
            return [l.rstrip("\r\n") for l in f if l.strip() and not l.startswith(";")]
    with open(desktop_file, encoding="latin-1") as f:
        for line in f:
            key, _, value = line.partition("=")
            if key.strip().lower() == "groups":
                return ['group "%s"' % g.strip() for g in value.split(";")[0].split(",") if g.strip()]
    return []


def state_of(top, desktop_file):
    return {"files": files_of(top), "shell": shell_of(top, desktop_file)}


def compare(before, after):
    lines = []
    for name in sorted(set(before["files"]) | set(after["files"])):
        if name not in after["files"]:
            lines.append("  gone:    " + name)
        elif name not in before["files"]:
            lines.append("  new:     " + name)
        elif before["files"][name] != after["files"][name]:
            lines.append("  changed: " + name)
    if before["shell"] != after["shell"]:
        lines.append("  the shell's groups and items differ:")
        lines += ["    before: " + l for l in before["shell"]]
        lines += ["    now:    " + l for l in after["shell"]]
    return lines


def main(argv):
    if len(argv) != 5 or argv[1] not in ("save", "compare"):
        sys.stderr.write(__doc__)
        return 2
    now = state_of(argv[2], argv[3])
    if argv[1] == "save":
        with open(argv[4], "w") as f:
            json.dump(now, f)
        return 0
    with open(argv[4]) as f:
        before = json.load(f)
    differences = compare(before, now)
    print()
    print("== The desktop now, against the desktop before the install")
    if not differences:
        print("  as it was: the same files and directories, the same INI contents, the same groups and items")
        return 0
    print("\n".join(differences))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

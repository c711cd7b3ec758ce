#!/usr/bin/env python3
"""Whole runs of setup on the simulated desktop and on a real Win32 (Wine), compared.

usage: wine_test.py HOST_BUILD WIN_BUILD WORK_DIR [--only NAME[,NAME...]] [--jobs N] [--time-limit S]

Each scenario of the table below runs twice with the same setup file contents and
the same scripted user: the host build on the simulated desktop, and the Windows
build under Wine, in a fresh copy of one booted prefix, inside its own Xvfb server
with Wine's virtual desktop, driven by the scripted user program
(WIN_BUILD/tests/realplatform/scripted_user.exe). Then, per scenario, it compares
the dialogs, message boxes (title, text, answer) and user actions in their order,
the files the run added, changed or removed (size, contents, write time), the INI
files by section and key, the shell's groups and items, the exit code, and that no
temporary file is left. It also checks that mksetup.exe under Wine builds the same
setup file as the host's mksetup. The known differences between the two platforms are
listed in KNOWN_DIFFERENCES and in docs/realplatform.md; nothing else may differ.

A Wine run that does not end within the time limit (WINE_TIME_LIMIT seconds unless
--time-limit says otherwise) fails, with the last
screen (WORK_DIR/NAME/wine/last-screen.png) and its transcript so far.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time

WINE_TIME_LIMIT = 150
SIM_TIME_LIMIT = 120
# How long a program that outlives the run may take to remove a directory (it waits up
# to 30 s for the run to end first).
GONE_TIME_LIMIT = 45

# What differs between the simulated desktop and Wine by the nature of the two, and
# how the comparison deals with it. Everything else must be the same.
KNOWN_DIFFERENCES = [
    ("version word", "Wine reports Windows 7 unless its prefix says otherwise; each prefix is set to the "
     "scenario's Windows version (win98, nt351, winxp, win10), which gives the simulated desktop's version words; "
     "on win10 a program without a manifest is told 6.2, as the platform tells it"),
    ("INI file layout", "Wine's profile functions lay out sections and blank lines their own way; INI files "
     "are compared by their sections, keys and values"),
    ("creation and access times", "Wine on a Linux file system keeps no creation time and reading a file "
     "moves its access time; only write times are compared"),
    ("the shell", "Wine's shell turns groups into Start-menu folders and items into links, and makes two "
     "folders of its own with the first group, which are left out; compared as group names, item titles "
     "(the link's name) and command lines (the link's target)"),
    ("Wine's own files", "the prefix's registry, its Start menu and its user folders belong to Wine; the file "
     "comparison leaves them out (the Start menu is compared as the shell)"),
    ("snapshots", "pictures of the screen are taken on both sides but not compared"),
    ("the picker's file-name field", "Wine's old-style picker resolves a full path there against the directory "
     "shown, where the platform takes it as it stands; setup gives the field its dummy name each time"),
    ("the uninstaller", "each side's setup file carries its own build of the uninstaller, so UNSETUP.EXE is "
     "compared by where it is, not by its content or time"),
    ("a group's items", "Wine's shell does not answer the request for a group's items; the uninstaller then "
     "reads the group as its folder of the Start menu's programs folder, where the desktop's shell answers "
     "(a desktop with [shell] folders and group replies = no behaves as Wine's)"),
    ("the run log", "its lines begin with the local time; the log is compared line by line without it"),
    ("the Uninstall key's size", "EstimatedSize counts each side's own build of the uninstaller; it is compared "
     "as more than 0"),
    ("Wine's registry", "the Uninstall key is read from the prefix with wine reg query, the simulated one from "
     "the desktop's registry.reg, and compared by its values"),
    ("the uninstaller's copy", "run from its program item, the uninstaller leaves its copy in C:\\TEMP until "
     "the next restart (the quiet uninstall two: the copy and the one that finishes); each side names it its own way (GetTempFileName) and builds it itself, so it is compared "
     "as one file of that kind and not counted as a temporary file left"),
    ("what is not compared", "times, window handles, DDE transactions and the events that only the layer "
     "records (painting, timers, texts set)"),
]

# The product's Uninstall key (the demo's product name, "Sample Editor 2.0", as
# its letters and digits) and the unattended install of the deployment checks.
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SampleEditor20"
UNATTENDED = "/S /D=C:\\Program Files\\Sample Editor /LOG=C:\\setup.log"
# An application directory of 150 characters, and a file of the product whose
# path below it makes 200. The directory has no blanks: the uninstall scenario
# takes its log's path as the command line as it stands.
LONG_APP_DIR = ("C:\\Sample_Editor" + "".join("\\Long_Application_Directory_%d" % i for i in range(6)))[:150]
DEEP_FOLDER = "Plug-ins\\Filters"
DEEP_NAME = ("Colour Filter Settings" + "x" * 200)[:200 - len(LONG_APP_DIR) - len(DEEP_FOLDER) - 2 - 4] + ".dat"

SAMPLE_RULES = [
    'on dialog MYLICCHK : click 1',
    'on dialog MYWINCHK : click 1',
    'on dialog MYSELDIR : click 1',
    'on box "Create Query" : answer OK',
    'on dialog MYGRPSEL : click 1',
    'on box "Setup Completed" : answer NO',
]

UNINSTALL_RULES = [
    'on box "Uninstall" : answer YES',
    'on box "Uninstall Completed" : answer OK',
    'on box "Uninstall Incomplete" : answer OK',
    'on box "Uninstall Error" : answer OK',
]

CANCEL_RULES = [
    'on box "Cancel Setup Query" : answer YES',
    'on box "Setup Failed" : answer OK',
]

# name, setup file, Windows version, the user's rules, a run before it on the same
# desktop (the name of another scenario), directories and files on C: before the run;
# a scenario with "arguments" runs the uninstaller (D:\UNSETUP.EXE) with them instead
# of setup ("uninstaller": "installed" puts the installed one there, under Wine),
# one with "program" that program (the installed uninstaller, as its program item
# starts it); "follow" follows the program into the copy it starts, "in" is the
# directory the program starts in (else its own); "verify" names a file whose
# signature osslsigncode checks after the run; "gone" names a directory that a
# program the run started outlives it to remove (the quiet uninstall's copy that
# deletes the installed uninstaller), waited for before the run counts as ended.
SCENARIOS = [
    {"name": "demo", "setup": "sample", "windows": "win98",
     "rules": [r.replace("answer NO", "answer YES").replace("MYLICCHK : ", 'MYLICCHK : snapshot "license" ; ')
               for r in SAMPLE_RULES]},
    {"name": "reject-license", "setup": "sample", "windows": "win98",
     "rules": ['on dialog MYLICCHK : key Escape'] + CANCEL_RULES},
    {"name": "cancel-copy", "setup": "big", "windows": "win98",
     "rules": SAMPLE_RULES + ['on dialog SETUPCOPY2 : click 2'] + CANCEL_RULES},
    {"name": "second-run-yes", "setup": "sample", "windows": "win98", "before": "demo",
     "rules": ['on box "Existing Program Found" : answer YES', 'on box "Sample Editor 2.0" : answer IGNORE'] +
     SAMPLE_RULES},
    {"name": "second-run-no", "setup": "sample", "windows": "win98", "before": "demo",
     "rules": ['on box "Existing Program Found" : answer NO', 'on box "Sample Editor 2.0" : answer IGNORE'] +
     SAMPLE_RULES},
    # An earlier installation whose help file lay in the root of C: is offered as the
    # root, and taken; its INI file is newer than the one in the setup file.
    {"name": "existing-in-root", "setup": "sample", "windows": "win98",
     "files": {"windows/SAMPLE.INI": "[Main]\r\nHelpLoc=C:\\SAMPLE.HLP\r\n"},
     "rules": ['on box "Existing Program Found" : answer YES', 'on box "Sample Editor 2.0" : answer IGNORE'] +
     SAMPLE_RULES},
    {"name": "forged", "setup": "forged", "windows": "win98",
     "rules": ['on box "Setup Error" : answer OK', 'on box "Install Suspended" : answer OK',
               'on box "Setup Failed" : answer OK']},
    {"name": "picker", "setup": "sample", "windows": "win98", "dirs": ["PICKED"],
     "rules": [r.replace("MYSELDIR : click 1", "MYSELDIR : click 3 ; click 1") for r in SAMPLE_RULES] +
     ['on picker #1 : pick "C:\\\\"', 'on picker #2 : pick "C:\\PICKED"']},
    {"name": "click-then-enter", "setup": "sample", "windows": "win98",
     "rules": [r.replace("MYSELDIR : click 1", "MYSELDIR : click 3 ; key Enter") for r in SAMPLE_RULES] +
     ['on picker #1 : cancel', 'on picker #2 : cancel ; wait 300', 'on picker : cancel']},
    {"name": "second-instance", "setup": "sample", "windows": "win98", "second": True,
     "rules": ['on dialog MYLICCHK : click 2'] + CANCEL_RULES + ['on box "Setup Error" : answer OK']},
    {"name": "skip-group", "setup": "sample", "windows": "win98",
     "rules": [r.replace("MYGRPSEL : click 1", "MYGRPSEL : click 5") for r in SAMPLE_RULES]},
    {"name": "back", "setup": "sample", "windows": "win98",
     "rules": ['on dialog MYSELDIR #1 : click 1024', 'on dialog MYSELDIR #2 : type 1006 "C:\\APP2" ; click 1'] +
     [r for r in SAMPLE_RULES if "MYSELDIR" not in r]},
    {"name": "windows-xp", "setup": "sample", "windows": "winxp",
     "rules": [r.replace("MYWINCHK : click 1", "MYWINCHK : key Enter")
               .replace("MYSELDIR : click 1", 'MYSELDIR : type 1006 "C:\\XP APP" ; click 1') for r in SAMPLE_RULES]},
    {"name": "with-uninstaller", "setup": "uninstallable", "windows": "win98",
     "rules": [r.replace("MYGRPSEL : click 1", "MYGRPSEL : click 5") for r in SAMPLE_RULES]},
    {"name": "uninstall", "setup": "uninstallable", "windows": "win98", "before": "with-uninstaller",
     "arguments": "C:\\SAMPLE\\ZLINSTAL.LOG", "rules": UNINSTALL_RULES},
    {"name": "with-uninstaller-group", "setup": "uninstallable", "windows": "win98", "rules": SAMPLE_RULES},
    # Started from its program item: the uninstaller hands the run to its copy in
    # TEMP, in the application directory as its current directory.
    {"name": "uninstall-from-item", "setup": "uninstallable", "windows": "win98", "before": "with-uninstaller-group",
     "program": "C:\\SAMPLE\\UNSETUP.EXE", "follow": True, "rules": UNINSTALL_RULES},
    {"name": "uninstall-in-app-dir", "setup": "uninstallable", "windows": "win98", "before": "with-uninstaller-group",
     "arguments": "C:\\SAMPLE\\ZLINSTAL.LOG", "in": "C:\\SAMPLE", "rules": UNINSTALL_RULES},
    # A group name that no folder can hold is refused; the next one is taken.
    {"name": "group-name", "setup": "sample", "windows": "win98",
     "rules": [r for r in SAMPLE_RULES if "MYGRPSEL" not in r] +
     ['on dialog MYGRPSEL : type 1013 "Sample: Editor/2" ; click 1 ; type 1013 "Sample Tools" ; click 1',
      'on box "Setup Problem" : answer OK']},
    # Signed by mksetup: the setup file and the uninstaller in it; the installed
    # uninstaller's signature holds, and (under Wine) the installed copy itself runs.
    {"name": "signed", "setup": "signed", "windows": "win98", "verify": "C:/SAMPLE/UNSETUP.EXE",
     "rules": [r.replace("MYGRPSEL : click 1", "MYGRPSEL : click 5") for r in SAMPLE_RULES]},
    {"name": "signed-uninstall", "setup": "signed", "windows": "win98", "before": "signed",
     "uninstaller": "installed", "arguments": "C:\\SAMPLE\\ZLINSTAL.LOG", "rules": UNINSTALL_RULES},
    # Deployment: the unattended install, its log and its Uninstall key; the quiet
    # uninstall that the key's QuietUninstallString gives; the same install on
    # Windows 10; the exit code of a cancel.
    {"name": "unattended", "setup": "uninstallable", "windows": "win98", "setup arguments": UNATTENDED,
     "log": "C:/setup.log", "registry key": UNINSTALL_KEY, "rules": []},
    # /NOGROUP: the install without a group, for the quiet uninstall after it.
    {"name": "unattended-no-group", "setup": "uninstallable", "windows": "win98",
     "setup arguments": UNATTENDED + " /NOGROUP", "log": "C:/setup.log", "registry key": UNINSTALL_KEY, "rules": []},
    {"name": "quiet-uninstall", "setup": "uninstallable", "windows": "win98", "before": "unattended-no-group",
     "quiet uninstall": True, "registry key": UNINSTALL_KEY, "gone": "C:\\Program Files\\Sample Editor", "rules": []},
    # Drive E: holds 64 KB (a tmpfs of that size under Wine): the unattended install
    # of the 64 MiB setup file there ends with the disk-space code.
    {"name": "disk-full", "setup": "big", "windows": "win98", "setup arguments": "/S /D=E:\\APP",
     "small drive": ("E", 64), "rules": []},
    {"name": "unattended-win10", "setup": "uninstallable", "windows": "win10", "setup arguments": UNATTENDED,
     "log": "C:/setup.log", "registry key": UNINSTALL_KEY, "rules": []},
    # A product as real ones are: the sample with a tree of 500 files in 40 folders
    # of long names below the application directory (the second format); installed,
    # installed again over itself, and uninstalled.
    {"name": "tree", "setup": "tree", "windows": "win98",
     "rules": [r.replace("MYGRPSEL : click 1", "MYGRPSEL : click 5") for r in SAMPLE_RULES]},
    {"name": "tree-again", "setup": "tree", "windows": "win98", "before": "tree",
     "rules": ['on box "Existing Program Found" : answer YES', 'on box "Sample Editor 2.0" : answer IGNORE'] +
     [r.replace("MYGRPSEL : click 1", "MYGRPSEL : click 5") for r in SAMPLE_RULES]},
    {"name": "tree-uninstall", "setup": "tree", "windows": "win98", "before": "tree",
     "arguments": "C:\\SAMPLE\\ZLINSTAL.LOG", "rules": UNINSTALL_RULES},
    # A folder of the tree that was there before the install, with a file of the
    # user's: setup does not log it, so the uninstall removes its logged folders
    # below it and keeps it, and the application directory that holds it.
    {"name": "tree-uninstall-kept", "setup": "tree", "windows": "win98", "before": "tree",
     "dirs": ["SAMPLE/Chapter 3"], "files": {"SAMPLE/Chapter 3/notes.txt": "the user's notes\r\n"},
     "arguments": "C:\\SAMPLE\\ZLINSTAL.LOG", "rules": UNINSTALL_RULES},
    # A file whose path is 200 characters, below an application directory of 150;
    # installed unattended, then uninstalled.
    {"name": "long-path", "setup": "deep", "windows": "win98", "setup arguments": "/S /D=" + LONG_APP_DIR,
     "rules": []},
    {"name": "long-path-uninstall", "setup": "deep", "windows": "win98", "before": "long-path",
     "arguments": LONG_APP_DIR + "\\ZLINSTAL.LOG", "rules": UNINSTALL_RULES},
    {"name": "windows-nt351", "setup": "sample", "windows": "nt351",
     "rules": ['on dialog MYLICCHK : click 1', 'on dialog MYWINCHK : click 1 ; wait 500 ; click 2'] +
     CANCEL_RULES},
    # Setup itself is told Windows 98, every other program NT 3.51: the run takes the
    # NT 3.51 path only when the probe has started and replied.
    {"name": "probe-reply", "setup": "sample", "windows": "nt351", "setup windows": "win98",
     "rules": ['on dialog MYLICCHK : click 1', 'on dialog MYWINCHK : click 1 ; wait 500 ; click 2'] +
     CANCEL_RULES},
]

VERSION_WORDS = {"win98": "0xC0000A04", "winxp": "0x0A280105", "nt351": "0x04213303", "win10": "0x23F00206"}

# Folders that Wine's shell makes of its own along with the first group.
WINE_GROUPS = ["Administrative Tools", "StartUp"]
SHELL_FOLDER = "users/%s/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
# Parts of a prefix's drive C that are Wine's own.
WINE_OWN = ("users/",)

print_lock = threading.Lock()


def say(text):
    with print_lock:
        print(text, flush=True)


# ---- The setup files ---------------------------------------------------------------

def make_products(top, host, win, work):
    """The setup files of both builds: the demo's sample, the sample with a large
    first file (so a cancel lands in the copy), and the sample with one byte changed."""
    product = os.path.join(work, "product")
    shutil.rmtree(product, ignore_errors=True)
    shutil.copytree(os.path.join(top, "demo", "sample"), product)
    subprocess.run([sys.executable, os.path.join(top, "demo", "make-wav.py"), os.path.join(product, "start.wav")],
                   check=True)
    noise = random.Random(11)
    with open(os.path.join(product, "app", "big.dat"), "wb") as f:
        f.write(noise.randbytes(64 * 1024 * 1024))
    with open(os.path.join(product, "sample.ini")) as f:
        manifest = f.read()
    first_file = manifest.index("[Files]")
    first_file = manifest.index("\napp/", first_file) + 1
    big = manifest[:first_file] + "app/big.dat, app, common, file, , 1996-05-17 14:30:00\n" + manifest[first_file:]
    with open(os.path.join(product, "big.ini"), "w") as f:
        f.write(big)
    # The tree: ten chapters of three topics each, 500 pages spread over the 40 folders.
    folders = []
    for part in range(10):
        folders.append("Chapter %d" % part)
        folders += ["Chapter %d/Topic %d" % (part, topic) for topic in range(3)]
    for i in range(500):
        folder = os.path.join(product, "tree", folders[i % 40])
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Page %d.htm" % (1000 + i)), "w") as f:
            f.write("page %d\n" % i + "p" * (i % 7 * 300))
    with open(os.path.join(product, "tree.ini"), "w") as f:
        f.write(manifest + "tree/, app, common, file, , 1996-05-17 14:30:00\n")
    deep = os.path.join(product, "deep", *DEEP_FOLDER.split("\\"))
    os.makedirs(deep, exist_ok=True)
    with open(os.path.join(deep, DEEP_NAME), "w") as f:
        f.write("filter settings\n")
    with open(os.path.join(product, "deep.ini"), "w") as f:
        f.write(manifest + "deep/, app, common, file, , 1996-05-17 14:30:00\n")
    mksetup = os.path.join(host, "tools", "mksetup", "mksetup")
    builds = {"sim": (os.path.join(host, "driver", "setup"), os.path.join(host, "probe", "verprobe"),
                      os.path.join(host, "unsetup", "unsetup")),
              "wine": (os.path.join(win, "driver", "setup.exe"), os.path.join(win, "probe", "verprobe.exe"),
                       os.path.join(win, "unsetup", "unsetup.exe"))}
    files = {}
    for side, (program, probe, uninstaller) in builds.items():
        for name, manifest_name, extra in (("sample", "sample.ini", []), ("big", "big.ini", []),
                                           ("uninstallable", "sample.ini", ["--uninstaller", uninstaller]),
                                           ("tree", "tree.ini", ["--uninstaller", uninstaller]),
                                           ("deep", "deep.ini", ["--uninstaller", uninstaller])):
            out = os.path.join(work, "setup-files", side, name + ".exe")
            os.makedirs(os.path.dirname(out), exist_ok=True)
            subprocess.run([mksetup, os.path.join(product, manifest_name), "--program", program, "--probe", probe,
                            "-o", out] + extra, check=True, stdout=subprocess.DEVNULL)
            files[(side, name)] = out
        files[(side, "unsetup")] = uninstaller
        forged = os.path.join(work, "setup-files", side, "forged.exe")
        shutil.copyfile(files[(side, "sample")], forged)
        with open(forged, "r+b") as f:
            f.seek(-4096, os.SEEK_END)
            byte = f.read(1)
            f.seek(-1, os.SEEK_CUR)
            f.write(bytes([byte[0] ^ 0x20]))
        files[(side, "forged")] = forged
        files[(side, "signed")] = make_signed(mksetup, product, work, side, probe, win)
    return files


def make_signed(mksetup, product, work, side, probe, win):
    """The sample signed by mksetup with a certificate made here. Only a PE image
    takes a signature, so the simulated side's file carries the Windows build's
    setup.exe and unsetup.exe too: the host's setup reads it as its own program
    file, and the host's uninstaller reads its record from the installed copy."""
    keys = os.path.join(work, "signing")
    os.makedirs(keys, exist_ok=True)
    cert, key = os.path.join(keys, "cert.pem"), os.path.join(keys, "key.pem")
    if not os.path.exists(cert):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "30", "-subj", "/CN=Wine Test Publisher"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    out = os.path.join(work, "setup-files", side, "signed.exe")
    subprocess.run([mksetup, os.path.join(product, "sample.ini"), "--program", os.path.join(win, "driver", "setup.exe"),
                    "--probe", probe, "--uninstaller", os.path.join(win, "unsetup", "unsetup.exe"),
                    "--sign-cert", cert, "--sign-key", key, "-o", out], check=True, stdout=subprocess.DEVNULL)
    return out


def signature_holds(work, path):
    verified = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(work, "signing", "cert.pem"),
                               "-in", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return "holds" if verified.returncode == 0 else "does not hold"


# ---- State of the drives -----------------------------------------------------------

def tree(root, skip=()):
    """Every file below root: relative path -> (size, write time, sha1)."""
    found = {}
    for base, dirs, names in os.walk(root):
        rel_base = os.path.relpath(base, root).replace(os.sep, "/")
        rel_base = "" if rel_base == "." else rel_base + "/"
        if any(rel_base.lower().startswith(s) for s in skip):
            dirs[:] = []
            continue
        for name in names:
            path = os.path.join(base, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            st = os.stat(path)
            with open(path, "rb") as f:
                digest = hashlib.sha1(f.read()).hexdigest()
            found[rel_base + name] = (st.st_size, int(st.st_mtime), digest, path)
    return found


def ini_sections(path):
    sections, current = {}, None
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").splitlines():
            line = raw.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].lower(), {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key.strip().lower()] = value.strip()
    return sections


def changes(before, after, during):
    """What a run did to the files: added or changed with their description, and removed.
    A write time within the run (the span during) is the run's own clock and shows as "run"."""
    result = {}
    for rel, (size, mtime, digest, path) in after.items():
        old = before.get(rel)
        if old and old[:3] == (size, mtime, digest):
            continue
        if during[0] - 2 <= mtime <= during[1] + 2:
            mtime = "run"
        if rel.lower().endswith(".ini"):
            result[rel.upper()] = ("ini", json.dumps(ini_sections(path), sort_keys=True), mtime)
        elif rel.upper().endswith("/UNSETUP.EXE"):
            result[rel.upper()] = ("file", "the uninstaller")
        else:
            result[rel.upper()] = ("file", size, digest, mtime)
    for rel in before:
        if rel not in after:
            result[rel.upper()] = ("removed",)
    return result


def sim_state(sandbox):
    state = {}
    for drive in ("c", "d"):
        for rel, value in tree(os.path.join(sandbox, drive)).items():
            state[drive.upper() + ":/" + rel] = value
    return state


def wine_state(side_dir):
    state = {}
    for rel, value in tree(os.path.join(side_dir, "pfx", "drive_c"), skip=WINE_OWN).items():
        state["C:/" + rel] = value
    for rel, value in tree(os.path.join(side_dir, "d")).items():
        state["D:/" + rel] = value
    return state


def sim_shell(sandbox):
    groups, items = [], []
    path = os.path.join(sandbox, "shell.txt")
    if os.path.exists(path):
        with open(path, encoding="latin-1") as f:
            for line in f:
                fields = line.strip().split('"')
                if line.startswith("group "):
                    groups.append(fields[1])
                elif line.startswith("item "):
                    items.append((fields[1], fields[3], fields[5].upper()))
    return sorted(groups), sorted(items)


def link_target(path):
    """The local path a shell link points to (its LinkInfo's base path)."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 1:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    if not flags & 2:
        return ""
    base = struct.unpack_from("<I", data, pos + 16)[0]
    start = pos + base
    return data[start:data.index(b"\0", start)].decode("latin-1")


def wine_shell(side_dir):
    groups, items = [], []
    users = os.path.join(side_dir, "pfx", "drive_c", "users")
    for user in os.listdir(users) if os.path.isdir(users) else []:
        folder = os.path.join(side_dir, "pfx", "drive_c", SHELL_FOLDER % user)
        if not os.path.isdir(folder):
            continue
        for group in os.listdir(folder):
            gdir = os.path.join(folder, group)
            if not os.path.isdir(gdir):
                continue
            if group not in WINE_GROUPS:
                groups.append(group)
            for link in os.listdir(gdir):
                if link.lower().endswith(".lnk"):
                    items.append((group, link[:-4], link_target(os.path.join(gdir, link)).upper()))
    return sorted(groups), sorted(items)


# ---- Transcripts ---------------------------------------------------------------------

def read_events(path):
    events = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line:
                    try:
                        events.append(json.loads(line))
                    except ValueError:
                        events.append({"ev": "unreadable", "line": line})
    return events


def sequence(events, started_too=False):
    """What the user saw and did, in order: dialogs as they became visible, boxes,
    the user's actions (a pick or a cancel stands for the picker), errors and the
    exit code; with started_too also those of the program that the program started."""
    out, pending = [], {}
    for e in events:
        if e.get("proc", "setup") != "setup" and not started_too:
            continue
        ev = e.get("ev")
        if ev == "dialog":
            if "caption" in e:  # the scripted user reports a dialog once it is visible
                out.append("dialog %s" % e["template"])
            else:
                pending[e["hwnd"]] = e["template"]
        elif ev == "show" and e.get("visible") and e.get("hwnd") in pending:
            out.append("dialog %s" % pending.pop(e["hwnd"]))
        elif ev == "box":
            out.append("box %r %r -> %s" % (e.get("title"), e.get("text"), e.get("answer")))
        elif ev == "user":
            action = e.get("action")
            if action == "pick":
                out.append("user pick %s -> %s" % (e.get("dir", "").upper().rstrip("\\") or "\\", e.get("result")))
            elif action in ("click", "type", "key"):
                what = e.get("key") if action == "key" else e.get("id")
                out.append("user %s %s -> %s" % (action, what, e.get("result")))
            else:
                out.append("user %s -> %s" % (action, e.get("result")))
        elif ev == "error":
            out.append("error %s" % e.get("message"))
        elif ev == "exit":
            out.append("exit %s" % e.get("code"))
    return out


# ---- The simulated desktop -----------------------------------------------------------

def desktop_text(scenario, transcript="transcript.jsonl", real_time=False, registry=False):
    word = VERSION_WORDS[scenario["windows"]]
    setup_word = VERSION_WORDS[scenario.get("setup windows", scenario["windows"])]
    lines = ["[desktop]", "screen = 1024x768", "drive C = c", "drive D = d", "windows = C:\\windows",
             "system = C:\\windows\\system32", "temp = C:\\TEMP", 'program = "%s"' % program_of(scenario),
             "version setup = " + setup_word, "version probe = " + word, "transcript = " + transcript]
    if "in" in scenario:
        lines.append("current dir = " + scenario["in"])
    if real_time:
        lines.append("time = real")
    if scenario.get("small drive"):
        letter, kb = scenario["small drive"]
        lines += ["drive %s = %s" % (letter, letter.lower()), "free %s = %d KB" % (letter, kb)]
    # What the run before it left in the registry (beside its transcript).
    if registry:
        lines.append("registry = registry.reg")
    # Wine's environment has OS set; its shell starts without groups.
    lines += ["", "[environment]", "OS = Windows_NT", "", "[user]"] + scenario["rules"]
    return "\n".join(lines) + "\n"


def program_of(scenario):
    return scenario.get("program") or ("D:\\UNSETUP.EXE" if "arguments" in scenario else "D:\\SETUP.EXE")


def arguments_of(scenario):
    return scenario.get("arguments", scenario.get("setup arguments"))


def split_command(command):
    """The program and the arguments of a command line whose program is quoted."""
    close = command.index('"', 1)
    return command[1:close], command[close + 1:].strip()


def uninstall_run(scenario, values):
    """The quiet uninstall as a deployment tool runs it: the key's QuietUninstallString."""
    program, arguments = split_command(values.get("QuietUninstallString", ("", '"" '))[1])
    return dict(scenario, program=program, arguments=arguments)


def put_on_drive_c(drive, scenario):
    for d in scenario.get("dirs", []):
        os.makedirs(os.path.join(drive, d))
    for rel, content in scenario.get("files", {}).items():
        with open(os.path.join(drive, rel), "w", newline="") as f:
            f.write(content)


def host_path(sandbox, win_path):
    """Where a path of drive C or D lies in the sandbox, found without regard to case."""
    path = os.path.join(sandbox, win_path[0].lower())
    for part in win_path[3:].split("\\"):
        names = {n.lower(): n for n in os.listdir(path)} if os.path.isdir(path) else {}
        path = os.path.join(path, names.get(part.lower(), part))
    return path


def run_sim_once(host, sandbox, scenario, transcript):
    desktop = os.path.join(sandbox, "desktop-%s.ini" % transcript.split(".")[0])
    with open(desktop, "w") as f:
        f.write(desktop_text(scenario, transcript, real_time=scenario.get("second", False),
                             registry=os.path.exists(os.path.join(sandbox, "registry.reg"))))
    setup = os.path.join(host, "driver", "setup")
    env = dict(os.environ, W32_DESKTOP=desktop)
    if "program" in scenario:
        setup = host_path(sandbox, scenario["program"])
        os.chmod(setup, 0o755)
        env["W32_CMDLINE"] = '"%s"' % scenario["program"] + (" " + arguments_of(scenario) if arguments_of(scenario) else "")
    elif "arguments" in scenario:
        setup = os.path.join(sandbox, "d", "UNSETUP.EXE")
        env["W32_CMDLINE"] = "UNSETUP.EXE " + scenario["arguments"]
    elif "setup arguments" in scenario:
        env["W32_CMDLINE"] = "SETUP.EXE " + scenario["setup arguments"]
    if not scenario.get("second"):
        return [subprocess.run([setup], env=env, timeout=SIM_TIME_LIMIT, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL).returncode]
    first = subprocess.Popen([setup], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    path = os.path.join(sandbox, transcript)
    deadline = time.time() + SIM_TIME_LIMIT
    while time.time() < deadline and not any(e.get("ev") == "dialog" for e in read_events(path)):
        time.sleep(0.01)
    env["W32_TRANSCRIPT"] = os.path.join(sandbox, "second-" + transcript)
    second = subprocess.run([setup], env=env, timeout=SIM_TIME_LIMIT, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL).returncode
    return [first.wait(timeout=SIM_TIME_LIMIT), second]


def run_sim(host, files, work, scenario, by_name):
    sandbox = os.path.join(work, scenario["name"], "sim")
    shutil.rmtree(sandbox, ignore_errors=True)
    for d in ("c/windows/system32", "c/TEMP", "d"):
        os.makedirs(os.path.join(sandbox, d))
    put_on_drive_c(os.path.join(sandbox, "c"), scenario)
    if scenario.get("before"):
        before = by_name[scenario["before"]]
        shutil.copyfile(files[("sim", before["setup"])], os.path.join(sandbox, "d", "SETUP.EXE"))
        run_sim_once(host, sandbox, before, "before.jsonl")
    shutil.copyfile(files[("sim", scenario["setup"])], os.path.join(sandbox, "d", "SETUP.EXE"))
    if scenario.get("quiet uninstall"):
        scenario = uninstall_run(scenario, sim_registry(sandbox, scenario["registry key"]))
    if "arguments" in scenario and "program" not in scenario:
        shutil.copy(files[("sim", "unsetup")], os.path.join(sandbox, "d", "UNSETUP.EXE"))
    start = sim_state(sandbox)
    began = time.time()
    codes = run_sim_once(host, sandbox, scenario, "transcript.jsonl")
    if scenario.get("follow"):
        wait_for_started(sandbox)
    gone = wait_until_gone(host_path(sandbox, scenario["gone"])) if scenario.get("gone") else None
    result = result_of(sandbox, sim_state(sandbox), start, sim_shell(sandbox), (began, time.time()),
                       scenario.get("follow", False), bool(scenario.get("gone")))
    result["gone"] = gone
    deployment_results(result, scenario, os.path.join(sandbox, "c"), sim_registry(sandbox, scenario.get("registry key")))
    if scenario.get("verify"):
        result["signature"] = signature_holds(work, os.path.join(sandbox, "c", scenario["verify"][3:]))
    # A run that the desktop ended with an error has no exit event: its exit code is the process's.
    for key, code in zip(("sequence", "second"), codes):
        if not result[key] or not result[key][-1].startswith("exit "):
            result[key].append("exit %d" % code)
    return result


def wait_for_started(sandbox):
    """The started program (the uninstaller's copy) outlives the one the run started:
    its end is its exit event in the transcript."""
    path = os.path.join(sandbox, "transcript.jsonl")
    deadline = time.time() + SIM_TIME_LIMIT
    while time.time() < deadline and sum(e.get("ev") == "exit" for e in read_events(path)) < 2:
        time.sleep(0.05)


COPY_NAMES = {"UNS": "C:/TEMP/(the uninstaller's copy)", "UNF": "C:/TEMP/(the uninstaller's finishing copy)"}


def uninstaller_copies(files):
    """The uninstaller's copies in TEMP, named and built by each side its own way, as one entry each."""
    out = {}
    for path, value in files.items():
        name = path.rsplit("/", 1)[-1]
        if path.startswith("C:/TEMP/") and name[:3] in COPY_NAMES and name.endswith(".TMP") and value[0] != "removed":
            out[COPY_NAMES[name[:3]]] = ("file", "the uninstaller")
        else:
            out[path] = value
    return out


def wait_until_gone(path):
    """Whether the directory went within the time that a started program may take."""
    deadline = time.time() + GONE_TIME_LIMIT
    while os.path.exists(path) and time.time() < deadline:
        time.sleep(0.2)
    return not os.path.exists(path)


def result_of(transcripts_dir, end, start, shell, during, follow=False, copies=False):
    files = changes(start, end, during)
    result = {"files": uninstaller_copies(files) if follow or copies else files, "shell": shell,
              "sequence": sequence(read_events(os.path.join(transcripts_dir, "transcript.jsonl")), follow)}
    second = os.path.join(transcripts_dir, "second-transcript.jsonl")
    if os.path.exists(second):
        result["second"] = sequence(read_events(second))
    result["temporary files"] = sorted(p for p in result["files"] if p.startswith("C:/TEMP/") and
                                       result["files"][p][0] != "removed" and "(" not in p)
    return result


# ---- Wine ------------------------------------------------------------------------------

class Xvfb:
    """An X server of its own for one run; it picks a free display itself."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = int(f.readline().strip() or -1)
        if self.display < 0:
            raise RuntimeError("Xvfb did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait()


def wine_env(prefix, display=None):
    env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = ":%d" % display
    return env


def make_template(work):
    """One booted prefix, copied for every run: Windows 98, temporary files in C:\\TEMP."""
    template = os.path.join(work, "wine-template")
    stamp = os.path.join(template, "setup-template")
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    if os.path.exists(stamp) and open(stamp).read() == version:
        return template
    shutil.rmtree(template, ignore_errors=True)
    xvfb = Xvfb()
    try:
        env = wine_env(template, xvfb.display)
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for key, name, value in (("HKCU\\Software\\Wine", "Version", "win98"), ("HKCU\\Environment", "TEMP", "C:\\TEMP"),
                                 ("HKCU\\Environment", "TMP", "C:\\TEMP")):
            subprocess.run(["wine", "reg", "add", key, "/v", name, "/d", value, "/f"], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, check=True)
    finally:
        xvfb.stop()
    os.makedirs(os.path.join(template, "drive_c", "TEMP"), exist_ok=True)
    with open(stamp, "w") as f:
        f.write(version)
    return template


# The template's parts that Wine only reads: a run's prefix links to them instead
# of copying them (each prefix is then some 50 MiB instead of some 600).
SHARED_IN_PREFIX = ("drive_c/windows/system32/", "drive_c/windows/winsxs/", "drive_c/windows/Fonts/")


def copy_prefix(template, prefix):
    def copy(source, target):
        rel = os.path.relpath(source, template).replace(os.sep, "/")
        if rel.startswith(SHARED_IN_PREFIX):
            os.link(source, target)
        else:
            shutil.copy2(source, target)
    shutil.copytree(template, prefix, symlinks=True, copy_function=copy)


def set_windows_version(prefix, windows, setup_windows=None):
    """The prefix's Windows version; setup_windows, when given, is the version that
    SETUP.EXE alone sees (Wine's per-program setting), the others see windows."""
    path = os.path.join(prefix, "user.reg")
    with open(path, encoding="latin-1") as f:
        text = f.read()
    text = text.replace('"Version"="win98"', '"Version"="%s"' % windows)
    if setup_windows:
        text += '\n[Software\\\\Wine\\\\AppDefaults\\\\SETUP.EXE] 1700000000\n"Version"="%s"\n' % setup_windows
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)


def z_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_wine_once(win, side, scenario, transcript):
    prefix = os.path.join(side, "pfx")
    desktop = os.path.join(side, "desktop-%s.ini" % transcript.split(".")[0])
    with open(desktop, "w") as f:
        f.write(desktop_text(scenario, transcript))
    user = os.path.join(win, "tests", "realplatform", "scripted_user.exe")
    command = ["wine", "explorer", "/desktop=setup,1024x768", z_path(user)]
    runs = 1
    if scenario.get("second"):
        command += ["--second", z_path(os.path.join(side, "second-" + transcript))]
        runs = 2
    if scenario.get("follow"):
        command.append("--follow")
    if "in" in scenario:
        command += ["--in", scenario["in"]]
    command += [z_path(desktop), z_path(os.path.join(side, transcript)), program_of(scenario)]
    if arguments_of(scenario):
        command.append(arguments_of(scenario))
    xvfb = Xvfb()
    env = wine_env(prefix, xvfb.display)
    wine = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    paths = [os.path.join(side, transcript)] + ([os.path.join(side, "second-" + transcript)] if runs == 2 else [])
    deadline = time.time() + WINE_TIME_LIMIT
    ended = False
    try:
        while time.time() < deadline:
            exits = 2 if scenario.get("follow") else 1
            if all(sum(e.get("ev") == "exit" for e in read_events(p)) >= exits for p in paths):
                ended = True
                if scenario.get("gone"):
                    wait_until_gone(os.path.join(prefix, "drive_c", *scenario["gone"][3:].split("\\")))
                break
            time.sleep(0.2)
        if not ended:
            shot = os.path.join(side, "last-screen.png")
            subprocess.run(["import", "-display", ":%d" % xvfb.display, "-window", "root", shot],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            os.killpg(wine.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        wine.wait()
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.stop()
    return ended


def run_wine(win, files, work, template, scenario, by_name):
    side = os.path.join(work, scenario["name"], "wine")
    shutil.rmtree(side, ignore_errors=True)
    os.makedirs(os.path.join(side, "d"))
    prefix = os.path.join(side, "pfx")
    copy_prefix(template, prefix)
    os.symlink(os.path.abspath(os.path.join(side, "d")), os.path.join(prefix, "dosdevices", "d:"))
    set_windows_version(prefix, scenario["windows"], scenario.get("setup windows"))
    put_on_drive_c(os.path.join(prefix, "drive_c"), scenario)
    if scenario.get("before"):
        before = by_name[scenario["before"]]
        shutil.copyfile(files[("wine", before["setup"])], os.path.join(side, "d", "SETUP.EXE"))
        if not run_wine_once(win, side, before, "before.jsonl"):
            return {"timed out": "the run before it did not end: " + "\n".join(
                sequence(read_events(os.path.join(side, "before.jsonl"))))}
    shutil.copyfile(files[("wine", scenario["setup"])], os.path.join(side, "d", "SETUP.EXE"))
    if scenario.get("quiet uninstall"):
        scenario = uninstall_run(scenario, wine_registry(prefix, scenario["registry key"]))
    if "arguments" in scenario and "program" not in scenario:
        installed = os.path.join(prefix, "drive_c", "SAMPLE", "UNSETUP.EXE")
        shutil.copyfile(installed if scenario.get("uninstaller") == "installed" else files[("wine", "unsetup")],
                        os.path.join(side, "d", "UNSETUP.EXE"))
    start = wine_state(side)
    began = time.time()
    small = mount_small_drive(side, prefix, scenario.get("small drive"))
    try:
        ended = run_wine_once(win, side, scenario, "transcript.jsonl")
    finally:
        if small:
            subprocess.run(["umount", small], check=False)
    if not ended:
        return {"timed out": "%d s; last screen %s; transcript so far:\n  %s" % (
            WINE_TIME_LIMIT, os.path.join(side, "last-screen.png"),
            "\n  ".join(sequence(read_events(os.path.join(side, "transcript.jsonl")))))}
    result = result_of(side, wine_state(side), start, wine_shell(side), (began, time.time()),
                       scenario.get("follow", False), bool(scenario.get("gone")))
    if scenario.get("gone"):
        result["gone"] = not os.path.exists(os.path.join(prefix, "drive_c", *scenario["gone"][3:].split("\\")))
    if scenario.get("verify"):
        result["signature"] = signature_holds(work, os.path.join(prefix, "drive_c", scenario["verify"][3:]))
    deployment_results(result, scenario, os.path.join(prefix, "drive_c"), wine_registry(prefix, scenario.get("registry key")))
    return result


def mount_small_drive(side, prefix, drive):
    """A drive of the given size for the prefix: a tmpfs (mounting one needs root, as CI runs)."""
    if not drive:
        return None
    letter, kb = drive
    path = os.path.join(side, letter.lower())
    os.makedirs(path)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % kb, "tmpfs", path], check=True)
    os.symlink(os.path.abspath(path), os.path.join(prefix, "dosdevices", letter.lower() + ":"))
    return path


# ---- The run log and the registry ---------------------------------------------------

def sim_registry(sandbox, key):
    """The key's values in the desktop's registry.reg: name -> (type, value)."""
    path = os.path.join(sandbox, "registry.reg")
    if not key or not os.path.exists(path):
        return {}
    values, inside = {}, False
    for line in open(path, encoding="latin-1", newline="").read().split("\r\n"):
        if line.startswith("["):
            inside = line[1:-1].lower() == key.lower()
        elif inside and line.startswith('"') and '"=' in line:
            name, data = line[1:].split('"=', 1)
            if data.startswith("dword:"):
                values[name] = ("REG_DWORD", int(data[6:], 16))
            else:
                values[name] = ("REG_SZ", data[1:-1].replace('\\"', '"').replace("\\\\", "\\"))
    return values


def wine_registry(prefix, key):
    """The key's values as wine reg query shows them in the prefix."""
    if not key:
        return {}
    shown = subprocess.run(["wine", "reg", "query", key.replace("HKEY_LOCAL_MACHINE", "HKLM")],
                           env=wine_env(prefix), capture_output=True)
    subprocess.run(["wineserver", "-w"], env=wine_env(prefix), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    values = {}
    for line in shown.stdout.decode("latin-1").replace("\r\n", "\n").split("\n"):
        parts = line.strip().split("    ")
        if len(parts) == 3 and parts[1] in ("REG_SZ", "REG_DWORD"):
            values[parts[0]] = (parts[1], int(parts[2], 16) if parts[1] == "REG_DWORD" else parts[2])
    return values


def deployment_results(result, scenario, drive_c, registry):
    """The run log's lines without their times (and the log out of the file
    comparison), and the Uninstall key with its size as more than 0."""
    if scenario.get("log"):
        rel = scenario["log"][3:]
        result["files"].pop(scenario["log"].upper(), None)
        path = os.path.join(drive_c, rel)
        lines = open(path, encoding="latin-1", newline="").read().split("\r\n") if os.path.exists(path) else ["(no log)"]
        result["log"] = [line[24:] for line in lines if line]
    if scenario.get("registry key"):
        if "EstimatedSize" in registry:
            registry["EstimatedSize"] = (registry["EstimatedSize"][0], registry["EstimatedSize"][1] > 0)
        result["registry"] = registry


def check_mksetup(args, files, template, product):
    """mksetup.exe on the real platform builds the same setup file as the host's mksetup
    and lists it the same."""
    side = os.path.join(args.work, "mksetup", "wine")
    shutil.rmtree(side, ignore_errors=True)
    os.makedirs(side)
    copy_prefix(template, os.path.join(side, "pfx"))
    env = wine_env(os.path.join(side, "pfx"))
    tool = z_path(os.path.join(args.win, "tools", "mksetup", "mksetup.exe"))
    out = os.path.join(side, "sample.exe")
    found = []
    # The tools' folder as the zip holds it: SETUP.EXE written beside mksetup.exe
    # is no stub on a file system that ignores case, since the stubs lie in stubs\.
    tools = os.path.join(side, "tools")
    subprocess.run(["cmake", "--install", args.win, "--prefix", tools], check=True, stdout=subprocess.DEVNULL)
    try:
        built = subprocess.run(["wine", tool, z_path(os.path.join(product, "sample.ini")), "--program",
                                z_path(os.path.join(args.win, "driver", "setup.exe")), "--probe",
                                z_path(os.path.join(args.win, "probe", "verprobe.exe")), "-o", z_path(out)],
                               env=env, capture_output=True, timeout=WINE_TIME_LIMIT)
        listed = subprocess.run(["wine", tool, "--list", z_path(out)], env=env, capture_output=True,
                                timeout=WINE_TIME_LIMIT)
        beside = subprocess.run(["wine", "mksetup.exe", z_path(os.path.join(product, "sample.ini")), "-o",
                                 "SETUP.EXE"], cwd=tools, env=env, capture_output=True, timeout=WINE_TIME_LIMIT)
        beside_listed = subprocess.run(["wine", "mksetup.exe", "--list", "SETUP.EXE"], cwd=tools, env=env,
                                       capture_output=True, timeout=WINE_TIME_LIMIT)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    host_list = subprocess.run([os.path.join(args.host, "tools", "mksetup", "mksetup"), "--list",
                                files[("wine", "sample")]], capture_output=True)
    if built.returncode != 0 or not os.path.exists(out):
        found.append("mksetup.exe failed (%d): %s" % (built.returncode, built.stderr.decode("latin-1")))
    elif open(out, "rb").read() != open(files[("wine", "sample")], "rb").read():
        found.append("mksetup.exe built another setup file than mksetup")
    # The listing's first line names the file as each was given it.
    wine_lines = listed.stdout.decode("latin-1").replace("\r\n", "\n").split("\n")[1:]
    host_lines = host_list.stdout.decode("latin-1").split("\n")[1:]
    if wine_lines != host_lines:
        found.append("mksetup.exe --list differs:\n    " + "\n    ".join(wine_lines))
    if beside.returncode != 0 or beside_listed.returncode != 0 or b"UNSETUP.EXE" not in beside_listed.stdout:
        found.append("the installed mksetup.exe cannot build and list SETUP.EXE beside itself (%d, %d): %s" % (
            beside.returncode, beside_listed.returncode, (beside.stderr + beside_listed.stderr).decode("latin-1")))
    if not found:
        shutil.rmtree(os.path.join(side, "pfx"), ignore_errors=True)
    report = "%-16s %s" % ("mksetup.exe", "differs\n  " + "\n  ".join(found) if found else
                           "same: builds the setup file byte for byte and lists it as mksetup does; "
                           "installed, it builds SETUP.EXE beside itself")
    say(report)
    return not found


BRAND = ("\n[Brand]\nIcon = brand.ico\nVersion = 2.1.0.7\nCompany = Sample Software Ltd\n"
         "Description = Sample Editor Setup\nCopyright = Copyright 2027 Sample Software Ltd\n"
         "LogoLine1 = Sample Soft\nLogoLine2 = Editor 2.0\n")


def check_brand(args, template, product):
    """A setup file built with a brand carries it where the real platform reads it:
    the version resource (GetFileVersionInfoA) and the icon (ExtractIconA) of the
    setup file, and of the uninstaller that an unattended install puts in place;
    and the logo lines (LoadStringA) in the setup file, where the stub setup.exe
    has the maker's."""
    side = os.path.join(args.work, "brand")
    shutil.rmtree(side, ignore_errors=True)
    os.makedirs(side)
    shutil.copyfile(os.path.join(args.win, "resources", "art", "total_copy.ico"), os.path.join(product, "brand.ico"))
    with open(os.path.join(product, "sample.ini")) as f:
        manifest = f.read()
    with open(os.path.join(product, "branded.ini"), "w") as f:
        f.write(manifest + BRAND)
    branded = os.path.join(side, "branded.exe")
    subprocess.run([os.path.join(args.host, "tools", "mksetup", "mksetup"), os.path.join(product, "branded.ini"),
                    "--stubs", os.path.join(args.win, "stubs"), "-o", branded], check=True, stdout=subprocess.DEVNULL)
    copy_prefix(template, os.path.join(side, "pfx"))
    reader = z_path(os.path.join(args.win, "tests", "realplatform", "read_brand.exe"))
    xvfb = Xvfb()
    env = wine_env(os.path.join(side, "pfx"), xvfb.display)

    def read(path):
        run = subprocess.run(["wine", reader, path], env=env, capture_output=True, timeout=WINE_TIME_LIMIT)
        return run.stdout.decode("latin-1").replace("\r\n", "\n").strip().split("\n")

    try:
        of_icon = read(z_path(os.path.join(product, "brand.ico")))
        of_setup = read(z_path(branded))
        of_stub = read(z_path(os.path.join(args.win, "stubs", "setup.exe")))
        subprocess.run(["wine", z_path(branded), "/S", "/NOGROUP", "/D=C:\\BRAND"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=WINE_TIME_LIMIT)
        of_uninstaller = read("C:\\BRAND\\UNSETUP.EXE")
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.stop()
    common = ["fixed: 2.1.0.7", "CompanyName: Sample Software Ltd", "FileVersion: 2.1.0.7",
              "LegalCopyright: Copyright 2027 Sample Software Ltd", "ProductName: Sample Editor 2.0",
              "ProductVersion: 2.1.0.7"] + [line for line in of_icon if line.startswith("icon: ")]
    found = []
    logo = ["logo line 1: Sample Soft", "logo line 2: Editor 2.0"]
    for what, lines, description, logo_lines in (
            ("setup file", of_setup, "Sample Editor Setup", logo),
            ("installed uninstaller", of_uninstaller, "Removes Sample Editor 2.0", [])):
        expected = sorted(common + ["FileDescription: " + description] + logo_lines)
        if sorted(lines) != expected:
            found.append("%s: read %s, expected %s" % (what, lines, expected))
    makers = ["logo line 1: ZAFROLask", "logo line 2: Brellowick"]
    if [line for line in of_stub if line.startswith("logo line")] != makers:
        found.append("stub setup.exe: read %s, expected the maker's lines %s" % (of_stub, makers))
    if not found:
        shutil.rmtree(os.path.join(side, "pfx"), ignore_errors=True)
    say("%-16s %s" % ("brand", "differs\n  " + "\n  ".join(found) if found else
                      "the version resource and the icon read back from the setup file and the installed "
                      "uninstaller, the logo lines from the setup file (the stub's are the maker's)"))
    return not found


def check_case_table(args, template, name, program_name, describe, display):
    """Runs one of the tables that a layer's test also runs on the simulated
    desktop, built as program_name, on the real platform; each of its lines says
    whether that case is as expected there. display: the program draws, so it
    gets an X server."""
    side = os.path.join(args.work, name)
    shutil.rmtree(side, ignore_errors=True)
    os.makedirs(side)
    copy_prefix(template, os.path.join(side, "pfx"))
    program = z_path(os.path.join(args.win, "tests", "realplatform", program_name))
    xvfb = Xvfb() if display else None
    env = wine_env(os.path.join(side, "pfx"), xvfb.display if xvfb else None)
    try:
        run = subprocess.run(["wine", program], env=env, capture_output=True, timeout=WINE_TIME_LIMIT)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if xvfb:
            xvfb.stop()
    lines = run.stdout.decode("latin-1").replace("\r\n", "\n").strip().split("\n")
    found = [line for line in lines if not line.endswith(" ok")]
    if run.returncode != 0 or not lines or lines == [""]:
        found.append("exit code %d, %d lines" % (run.returncode, len(lines)))
    if not found:
        shutil.rmtree(os.path.join(side, "pfx"), ignore_errors=True)
    say("%-16s %s" % (name, "differs\n  " + "\n  ".join(found) if found else "%d lines of %s" % (len(lines), describe)))
    return not found


def check_path_ellipsis(args, template):
    """DrawTextA's path ellipsis on the real platform gives what the layer gives:
    the table of path_ellipsis_cases.h, which the layer's own test
    (Text.PathEllipsis...) runs on the simulated desktop."""
    return check_case_table(args, template, "path-ellipsis", "draw_path_ellipsis.exe",
                            "DrawTextA's path ellipsis as the layer draws them", display=True)


def check_file_errors(args, template):
    """The install's file calls give on the real platform the error codes that the
    layer gives: the table of file_error_cases.h, which the layer's own test
    (Files.TheInstallsFileCalls...) runs on the simulated desktop, on short paths
    and on paths of 200 characters."""
    return check_case_table(args, template, "file-errors", "file_errors.exe",
                            "the install's file calls' error codes as the layer gives them", display=False)


def check_mksetup_signing(args, files, template, product):
    """mksetup.exe on the real platform starts the signer found on its PATH (here a
    stand-in that records its arguments and signs by copying) with every argument as
    it was given, the password by its file, and the setup file signed last."""
    side = os.path.join(args.work, "mksetup-signing", "wine")
    shutil.rmtree(side, ignore_errors=True)
    os.makedirs(os.path.join(side, "key files"))
    copy_prefix(template, os.path.join(side, "pfx"))
    env = wine_env(os.path.join(side, "pfx"))
    env["WINEPATH"] = z_path(os.path.join(args.win, "tests", "realplatform", "signer"))
    keys = {name: os.path.join(side, "key files", name) for name in ("cert.pem", "key.pem", "pass word.txt")}
    for path in keys.values():
        with open(path, "w") as f:
            f.write("not read by the stand-in\n")
    out = os.path.join(side, "signed.exe")
    try:
        built = subprocess.run(["wine", z_path(os.path.join(args.win, "tools", "mksetup", "mksetup.exe")),
                                z_path(os.path.join(product, "sample.ini")), "--program",
                                z_path(os.path.join(args.win, "driver", "setup.exe")), "--probe",
                                z_path(os.path.join(args.win, "probe", "verprobe.exe")),
                                "--sign-cert", z_path(keys["cert.pem"]), "--sign-key", z_path(keys["key.pem"]),
                                "--sign-password-file", z_path(keys["pass word.txt"]),
                                "--sign-name", 'Sample "Editor" 2.0 \\', "-o", z_path(out)],
                               env=env, capture_output=True, timeout=WINE_TIME_LIMIT)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    part = z_path(out) + ".part"
    expected = ["sign", "-certs", z_path(keys["cert.pem"]), "-key", z_path(keys["key.pem"]), "-readpass",
                z_path(keys["pass word.txt"]), "-h", "sha256", "-n", 'Sample "Editor" 2.0 \\', "-in", part,
                "-out", part + ".signing"]
    record = os.path.join(side, "signed.exe.part.signing.args")
    found = []
    if built.returncode != 0 or not os.path.exists(out):
        found.append("mksetup.exe failed to sign (%d): %s" % (built.returncode, built.stderr.decode("latin-1")))
    elif open(out, "rb").read() != open(files[("wine", "sample")], "rb").read():
        found.append("mksetup.exe's signed setup file is not the setup file that the stand-in copied")
    arguments = open(record, encoding="latin-1").read().split("\n")[:-1] if os.path.exists(record) else []
    if arguments != expected:
        found.append("the signer got %s, not %s" % (arguments, expected))
    if not found:
        shutil.rmtree(os.path.join(side, "pfx"), ignore_errors=True)
    say("%-16s %s" % ("mksetup signing", "differs\n  " + "\n  ".join(found) if found else
                      "same: the signer gets every argument as given, the password by its file"))
    return not found


# ---- The comparison -----------------------------------------------------------------------

def differences(sim, wine):
    if "timed out" in wine:
        return ["Wine run timed out: " + wine["timed out"]]
    found = []
    for key in ("sequence", "second"):
        if sim.get(key) != wine.get(key):
            found.append("%s differs:\n    simulated: %s\n    Wine:      %s" % (
                key, "\n               ".join(sim.get(key) or ["(none)"]),
                "\n               ".join(wine.get(key) or ["(none)"])))
    for path in sorted(set(sim["files"]) | set(wine["files"])):
        a, b = sim["files"].get(path), wine["files"].get(path)
        if a != b:
            found.append("%s: simulated %s, Wine %s" % (path, a, b))
    if sim["shell"] != wine["shell"]:
        found.append("shell: simulated %s, Wine %s" % (sim["shell"], wine["shell"]))
    for key in ("log", "registry"):
        if sim.get(key) != wine.get(key):
            found.append("%s differs:\n    simulated: %s\n    Wine:      %s" % (key, sim.get(key), wine.get(key)))
    for side, result in (("simulated", sim), ("Wine", wine)):
        if result.get("signature", "holds") != "holds":
            found.append("%s run: the signature of %s does not hold" % (side, "the installed uninstaller"))
    for side, result in (("simulated", sim), ("Wine", wine)):
        if result.get("gone") is False:
            found.append("%s run left the directory that should have gone" % side)
    for side, result in (("simulated", sim), ("Wine", wine)):
        if result["temporary files"]:
            found.append("%s run left temporary files: %s" % (side, result["temporary files"]))
    return found


def run_scenario(args, files, template, scenario, by_name):
    started = time.time()
    sim = run_sim(args.host, files, args.work, scenario, by_name)
    wine = run_wine(args.win, files, args.work, template, scenario, by_name)
    found = differences(sim, wine)
    if not found:
        shutil.rmtree(os.path.join(args.work, scenario["name"], "wine", "pfx"), ignore_errors=True)
    report = "%-16s %s (%.0f s)" % (scenario["name"], "differs" if found else "same", time.time() - started)
    if found:
        report += "\n  " + "\n  ".join(found)
    else:
        report += ": " + ", ".join(s for s in sim["sequence"] if s.startswith(("box", "exit")))[:200]
    say(report)
    return not found


def main():
    global WINE_TIME_LIMIT
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("host")
    parser.add_argument("win")
    parser.add_argument("work")
    parser.add_argument("--only", default="")
    parser.add_argument("--jobs", type=int, default=5)
    parser.add_argument("--time-limit", type=int, default=WINE_TIME_LIMIT)
    args = parser.parse_args()
    WINE_TIME_LIMIT = args.time_limit
    args.host, args.win, args.work = (os.path.abspath(p) for p in (args.host, args.win, args.work))
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    os.makedirs(args.work, exist_ok=True)
    started = time.time()
    by_name = {s["name"]: s for s in SCENARIOS}
    chosen = [by_name[n] for n in args.only.split(",")] if args.only else SCENARIOS
    files = make_products(top, args.host, args.win, args.work)
    template = make_template(args.work)
    say("known platform differences:\n" + "\n".join("  %s: %s" % d for d in KNOWN_DIFFERENCES))
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        tool = pool.submit(check_mksetup, args, files, template, os.path.join(args.work, "product"))
        signing = pool.submit(check_mksetup_signing, args, files, template, os.path.join(args.work, "product"))
        brand = pool.submit(check_brand, args, template, os.path.join(args.work, "product"))
        ellipsis = pool.submit(check_path_ellipsis, args, template)
        file_errors = pool.submit(check_file_errors, args, template)
        results = list(pool.map(lambda scenario: run_scenario(args, files, template, scenario, by_name), chosen))
    failed = [s["name"] for s, ok in zip(chosen, results) if not ok] + ([] if tool.result() else ["mksetup.exe"])
    failed += [] if brand.result() else ["brand"]
    failed += [] if signing.result() else ["mksetup signing"]
    failed += [] if ellipsis.result() else ["path-ellipsis"]
    failed += [] if file_errors.result() else ["file-errors"]
    say("%d of %d scenarios the same on both platforms (%.0f s)%s" % (
        len(chosen) + 5 - len(failed), len(chosen) + 5, time.time() - started,
        "; differing: " + ", ".join(failed) if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Prints what a person wants to see of a demo run: the dialogs and boxes as they
appeared with the user's answers, the installed files, the INI counts, the
uninstall log, the shell's groups and items, and the exit code.

usage: show-run.py DESKTOP_DIR INI_FILE APP_DIR [TRANSCRIPT]
  DESKTOP_DIR  the directory of the desktop file: drives c/ and d/, transcript.jsonl, shell.txt
  INI_FILE     the product's INI file in the Windows directory, e.g. SAMPLE.INI
  APP_DIR      the application directory below C:\, e.g. SAMPLE
  TRANSCRIPT   the run's transcript in DESKTOP_DIR (transcript.jsonl unless given)"""
import json
import os
import sys
import time

top = sys.argv[1]
transcript = sys.argv[4] if len(sys.argv) > 4 else "transcript.jsonl"


def events():
    with open(os.path.join(top, transcript), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                yield json.loads(line)


def one_line(text):
    return text.replace("\r", "").replace("\n", " / ")


def at(ms):
    return "%7.2f s" % (ms / 1000.0)


def heading(title):
    print()
    print("== " + title)


DDE_ERRORS = {0x4002: "timed out", 0x4005: "timed out", 0x4009: "not processed", 0x4001: "busy",
              0x400A: "no conversation"}


def user_action(e):
    action = e.get("action", "")
    if action == "click":
        return "clicks %s" % e.get("id")
    if action == "type":
        return "types \"%s\" into %s" % (e.get("text", ""), e.get("id"))
    if action == "key":
        return "presses %s" % e.get("key", "")
    return " ".join([action] + [str(e[k]) for k in e if k not in ("t", "proc", "ev", "action", "hwnd", "dialog")])


def show_screen():
    heading("What appeared on the screen (virtual time)")
    titles = {}
    dialogs = {}
    copying = None
    for e in events():
        ev = e.get("ev")
        if e.get("proc") != "setup":
            continue
        if ev == "window":
            titles[e["hwnd"]] = e.get("title", "")
        elif ev == "text" and e.get("id") == 0:
            titles[e["hwnd"]] = e.get("text", "")
        if ev == "dialog":
            dialogs[e["hwnd"]] = e["template"]
        elif ev == "show" and e.get("visible") and e["hwnd"] in dialogs:
            print("%s  dialog %-10s \"%s\"" % (at(e["t"]), dialogs.pop(e["hwnd"]), titles.get(e["hwnd"], "")))
        elif ev == "text" and e.get("id") == 1005 and e.get("text") != copying:
            copying = e.get("text")
            print("%s  copy   %s" % (at(e["t"]), copying))
        elif ev == "text" and e.get("id") == 1102 and e.get("text"):
            print("%s  remove %s" % (at(e["t"]), e.get("text")))
        elif ev == "text" and e.get("id") == 1026:
            print("%s  splash %s" % (at(e["t"]), e.get("text", "")))
        elif ev == "user":
            print("%s         the user %s" % (at(e["t"]), user_action(e)))
        elif ev == "box":
            print("%s  box    \"%s\": %s" % (at(e["t"]), e["title"], one_line(e["text"])))
            print("%s         the user answers %s" % (at(e["t"]), e.get("answer", "")))
        elif ev == "exec":
            print("%s  probe  %s (result %s)" % (at(e["t"]), e["cmdline"], e.get("result")))
        elif ev == "send" and e.get("msg") == 331:
            print("%s  probe  answers with the version word 0x%08X" % (at(e["t"]), e.get("lparam", 0)))
        elif ev == "dde" and e.get("type") in ("request", "execute"):
            what = e.get("item") if e["type"] == "request" else e.get("command")
            answer = "ok" if e.get("result") else DDE_ERRORS.get(e.get("error"), "failed (%s)" % e.get("error"))
            print("%s  shell  %s %s: %s" % (at(e["t"]), e["type"], what, answer))
        elif ev == "shellexecute":
            print("%s  open   %s (show command %s)" % (at(e["t"]), e["path"], e["show"]))
        elif ev == "sound":
            print("%s  sound  %s" % (at(e["t"]), e["path"]))
        elif ev == "error":
            print("%s  DESKTOP ERROR %s" % (at(e["t"]), e["message"]))


def show_files():
    heading("Installed files on drive C (size, modification time UTC)")
    root = os.path.join(top, "c")
    for base, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            rel = os.path.relpath(path, root).replace("/", "\\")
            st = os.stat(path)
            stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(st.st_mtime))
            print("  C:\\%-34s %8d  %s" % (rel, st.st_size, stamp))


def find_file(directory, name):
    if not os.path.isdir(directory):
        return None
    for entry in os.listdir(directory):
        if entry.lower() == name.lower():
            return os.path.join(directory, entry)
    return None


def show_text_file(title, path):
    heading(title)
    if not path or not os.path.exists(path):
        print("  (none)")
        return
    with open(path, "rb") as f:
        for line in f.read().decode("latin-1").splitlines():
            print("  " + line)


def show_exit():
    heading("Exit")
    for e in events():
        if e.get("ev") == "exit" and e.get("proc") == "setup":
            print("  the program ended with exit code %d" % e["code"])
            return
    print("  the program did not end")


show_screen()
show_files()
windows = os.path.join(top, "c", "WINDOWS")
show_text_file("Shared-file counts: C:\\WINDOWS\\ZLASK.INI", find_file(windows, "ZLASK.INI"))
show_text_file("The product's own counts: C:\\WINDOWS\\" + sys.argv[2], find_file(windows, sys.argv[2]))
show_text_file("Uninstall log: C:\\%s\\ZLINSTAL.LOG" % sys.argv[3],
               find_file(os.path.join(top, "c", sys.argv[3]), "ZLINSTAL.LOG"))
show_text_file("The shell's groups and program items (shell.txt)", os.path.join(top, "shell.txt"))
show_exit()

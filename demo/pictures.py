#!/usr/bin/env python3
"""Lists the pictures that a demo run wrote, picks out the logo animation's
frames at the end of each phase, joins the frames into one animated PNG, and
copies the pictures that the README shows into docs/.

usage: pictures.py DESKTOP_DIR [--docs DOCS_DIR]
  DESKTOP_DIR  the directory of the desktop file, with transcript.jsonl and the pictures
  DOCS_DIR     where the README's pictures go (docs/pictures of the source tree)
"""
import json
import os
import shutil
import subprocess
import sys

# Milliseconds after the animation's start at which its phases end.
PHASE_ENDS = [671, 960, 1671, 1980, 2618, 2846, 4625, 7660]
# The pictures that the README shows: the run's name and the name in docs/.
DOCS_PICTURES = [("logo.png", "logo.png"), ("twinkle.png", "license.png"), ("logo-phase-7.png", "logo-phase-7.png"),
                 ("copy.png", "copy.png"), ("box-Setup Completed.png", "completed.png")]


def events(top):
    with open(os.path.join(top, "transcript.jsonl"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                yield json.loads(line)


def pictures_of(top):
    """(virtual time, host path, what it shows) of every picture of the run, in order."""
    found = []
    for e in events(top):
        if e.get("ev") == "user" and e.get("action") == "snapshot" and e.get("result") == "written":
            found.append((e["t"], e["file"], e["name"]))
        elif e.get("ev") == "picture" and e.get("result") == "written":
            # The desktop's own pictures: each dialog and box as it first
            # appears, and the frames taken at a fixed period.
            what = "frame" if e["name"].startswith("frame-") else e["name"]
            found.append((e["t"], e["file"], what))
    return found


def animation_start(top):
    """The virtual time of CMD_START: when the splash box goes."""
    splash = None
    for e in events(top):
        if e.get("ev") == "dialog" and e.get("template") == "MYSPLASH":
            splash = e["hwnd"]
        elif e.get("ev") == "destroy" and e.get("hwnd") == splash:
            return e["t"]
    return None


def logo_frames(found, start):
    """The frames taken while the animation ran, by time after its start."""
    end = start + PHASE_ENDS[-1]
    return [(t - start, path) for t, path, what in found if what == "frame" and start <= t <= end]


def phase_pictures(top, frames):
    """Copies the last frame of each phase to logo-phase-N.png."""
    made = []
    for phase, end in enumerate(PHASE_ENDS, 1):
        before = [path for t, path in frames if t <= end]
        if not before:
            continue
        name = os.path.join(top, "logo-phase-%d.png" % phase)
        shutil.copyfile(before[-1], name)
        made.append(name)
    return made


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    top = args[0]
    docs = args[args.index("--docs") + 1] if "--docs" in args else None
    found = pictures_of(top)
    start = animation_start(top)
    frames = logo_frames(found, start) if start is not None else []
    made = []
    if frames:
        made = phase_pictures(top, frames)
        animation = os.path.join(top, "logo.png")
        delay = frames[1][0] - frames[0][0] if len(frames) > 1 else 100
        here = os.path.dirname(os.path.abspath(__file__))
        subprocess.run([sys.executable, os.path.join(here, "make-apng.py"), animation, str(delay)] +
                       [path for _, path in frames], check=True)
        made.append(animation)

    print()
    print("== pictures of the screen (%s)" % top)
    for t, path, what in found:
        if what != "frame":
            print("%7.2f s  %s" % (t / 1000.0, os.path.basename(path)))
    if frames:
        print("           %d frames of the logo animation, one each %d ms: frame-*.png" % (len(frames), delay))
    for path in made:
        print("           %s" % os.path.basename(path))

    if docs:
        os.makedirs(docs, exist_ok=True)
        for name, docs_name in DOCS_PICTURES:
            source = os.path.join(top, name)
            if not os.path.exists(source):
                sys.exit("pictures.py: the run made no %s for the documents" % name)
            shutil.copyfile(source, os.path.join(docs, docs_name))
        print("copied %s to %s" % (", ".join(n for _, n in DOCS_PICTURES), docs))


if __name__ == "__main__":
    main()

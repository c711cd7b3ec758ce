#!/usr/bin/env python3
"""Joins PNG pictures of one size into one animated PNG (APNG).

    make-apng.py OUTPUT.png DELAY_MS FRAME.png...

Each frame is shown for DELAY_MS milliseconds (the last one for a second more),
and the animation repeats. The frames' image data is copied as it is, so they
must share their header (size, depth, colour type) and palette.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class FrameError(Exception):
    pass


def chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE):
        raise FrameError(f"{path}: not a PNG file")
    pos = len(SIGNATURE)
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def read_frame(path):
    header, palette, image = None, b"", []
    for kind, body in chunks(path):
        if kind == b"IHDR":
            header = body
        elif kind in (b"PLTE", b"tRNS"):
            palette += chunk(kind, body)
        elif kind == b"IDAT":
            image.append(body)
    if header is None or not image:
        raise FrameError(f"{path}: no header or no image data")
    return header, palette, image


def frame_control(sequence, header, delay_ms):
    width, height = struct.unpack(">II", header[:8])
    # Shown for delay_ms/1000 s; the whole canvas is replaced, nothing blended.
    return chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, width, height, 0, 0, delay_ms, 1000, 0, 0))


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: make-apng.py OUTPUT.png DELAY_MS FRAME.png...")
    output, delay = sys.argv[1], int(sys.argv[2])
    paths = sys.argv[3:]
    try:
        frames = [read_frame(p) for p in paths]
    except (OSError, FrameError) as e:
        sys.exit(f"make-apng.py: {e}")
    header, palette, _ = frames[0]
    for path, (h, p, _) in zip(paths, frames):
        if h != header or p != palette:
            sys.exit(f"make-apng.py: {path} differs from {paths[0]} in size, format or palette")
    out = [SIGNATURE, chunk(b"IHDR", header), chunk(b"acTL", struct.pack(">II", len(frames), 0)), palette]
    sequence = 0
    for number, (_, _, image) in enumerate(frames):
        last = number == len(frames) - 1
        out.append(frame_control(sequence, header, delay + (1000 if last else 0)))
        sequence += 1
        for body in image:
            if number == 0:
                out.append(chunk(b"IDAT", body))
            else:
                out.append(chunk(b"fdAT", struct.pack(">I", sequence) + body))
                sequence += 1
    out.append(chunk(b"IEND", b""))
    with open(output, "wb") as f:
        f.write(b"".join(out))


if __name__ == "__main__":
    main()

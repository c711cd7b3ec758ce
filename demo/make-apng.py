#!/usr/bin/env python3
"""Joins PNG pictures of one size into one animated PNG (APNG).

    make-apng.py OUTPUT.png DELAY_MS FRAME.png...

Each frame is shown for DELAY_MS milliseconds (the last one for a second more),
and the animation repeats. The frames must share their header (size, depth,
colour type) and palette. After the first frame only the rectangle that changed
is stored, when the pictures' rows use the filters "none" or "sub" (as the
desktop writes them); otherwise every frame is stored whole.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class FrameError(Exception):
    pass


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


class Frame:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if not data.startswith(SIGNATURE):
            raise FrameError(f"{path}: not a PNG file")
        self.header, self.palette, self.image = None, b"", []
        pos = len(SIGNATURE)
        while pos + 8 <= len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.header = body
            elif kind in (b"PLTE", b"tRNS"):
                self.palette += chunk(kind, body)
            elif kind == b"IDAT":
                self.image.append(body)
            pos += 12 + length
        if self.header is None or not self.image:
            raise FrameError(f"{path}: no header or no image data")
        self.width, self.height, depth, colour = struct.unpack(">IIBB", self.header[:10])
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
        self.pixel_bytes = max(1, channels * depth // 8)
        self.row_bytes = (self.width * channels * depth + 7) // 8
        self.rows = None
        if depth == 8 or depth == 16:
            raw = zlib.decompress(b"".join(self.image))
            stride = self.row_bytes + 1
            self.rows = [raw[y * stride:(y + 1) * stride] for y in range(self.height)]
            if any(row[0] not in (0, 1) for row in self.rows):
                self.rows = None

    def cropped_row(self, y, start, end):
        """Bytes start to end of row y with its filter, as a row of their own."""
        row = self.rows[y]
        if row[0] == 0:
            return b"\x00" + row[1 + start:1 + end]
        # "sub": each byte is its pixel's less the one to its left; the crop's
        # first pixel gets its own value, the sum of the bytes up to it.
        step = self.pixel_bytes
        first = bytes(sum(row[1 + lane:2 + start + lane:step]) & 0xFF for lane in range(step))
        return b"\x01" + first + row[1 + start + step:1 + end]


def changed_span(a, b):
    """The first and last byte at which two rows differ, or None."""
    if a == b:
        return None
    x = int.from_bytes(a, "big") ^ int.from_bytes(b, "big")
    first = len(a) - (x.bit_length() + 7) // 8
    last = len(a) - 1 - ((x & -x).bit_length() - 1) // 8
    return first, last


def changed_rectangle(previous, frame):
    """The pixel rectangle (x, y, width, height) in which frame differs from previous."""
    top = bottom = None
    left, right = frame.row_bytes, -1
    for y in range(frame.height):
        a, b = previous.rows[y], frame.rows[y]
        if a == b:
            continue
        if a[0] != b[0]:
            span = (0, frame.row_bytes - 1)
        else:
            span = changed_span(a[1:], b[1:])
            if span is None:
                continue
            # A "sub" row differs one byte past where its pixels do.
            span = (span[0], min(span[1] + frame.pixel_bytes, frame.row_bytes - 1))
        top = y if top is None else top
        bottom = y
        left, right = min(left, span[0]), max(right, span[1])
    if top is None:
        return 0, 0, 1, 1
    x0, x1 = left // frame.pixel_bytes, right // frame.pixel_bytes
    return x0, top, x1 - x0 + 1, bottom - top + 1


def cropped_image(frame, rect):
    x, y, width, height = rect
    start, end = x * frame.pixel_bytes, (x + width) * frame.pixel_bytes
    raw = b"".join(frame.cropped_row(row, start, end) for row in range(y, y + height))
    return [zlib.compress(raw, 6)]


def frame_control(sequence, rect, delay_ms):
    x, y, width, height = rect
    # Shown for delay_ms/1000 s; the rectangle replaces what is there and stays.
    return chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, width, height, x, y, delay_ms, 1000, 0, 0))


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: make-apng.py OUTPUT.png DELAY_MS FRAME.png...")
    output, delay = sys.argv[1], int(sys.argv[2])
    paths = sys.argv[3:]
    try:
        frames = [Frame(p) for p in paths]
    except (OSError, FrameError, zlib.error) as e:
        sys.exit(f"make-apng.py: {e}")
    first = frames[0]
    for path, f in zip(paths, frames):
        if f.header != first.header or f.palette != first.palette:
            sys.exit(f"make-apng.py: {path} differs from {paths[0]} in size, format or palette")
    deltas = all(f.rows is not None for f in frames)
    out = [SIGNATURE, chunk(b"IHDR", first.header), chunk(b"acTL", struct.pack(">II", len(frames), 0)),
           first.palette]
    sequence = 0
    for number, frame in enumerate(frames):
        shown = delay + (1000 if number == len(frames) - 1 else 0)
        if number == 0 or not deltas:
            rect, image = (0, 0, frame.width, frame.height), frame.image
        else:
            rect = changed_rectangle(frames[number - 1], frame)
            image = cropped_image(frame, rect)
        out.append(frame_control(sequence, rect, shown))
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

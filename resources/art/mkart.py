#!/usr/bin/env python3
"""Turns the character grids of resources/art into the .ico and .bmp files that
setup.rc names.

    mkart.py OUTPUT_DIR GRID_FILE...

A grid file holds comment lines starting with '#', one kind line, and 32 lines
of 32 characters:
    icon NAME.ico                      a 16-colour icon; '.' is transparent
    tile COLOUR.bmp MONO.bmp           the backdrop tile, '#' glyph and '.' field:
                                       a 4-bit bitmap (field blue, glyph black)
                                       and a 1-bit one (field 0 bits, glyph 1 bits)
"""
import os
import struct
import sys

SIZE = 32
TILE_GLYPH_PIXELS = 264

# The platform's standard 16-colour table, as (red, green, blue).
STANDARD_COLOURS = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
ICON_KEYS = "KrgynptsdRGYBMCW"  # index in STANDARD_COLOURS
TRANSPARENT = "."
BLUE = 12
BLACK = 0


class ArtError(Exception):
    pass


def read_grid(path):
    kind = None
    rows = []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#") and kind is None:
                continue
            if kind is None:
                kind = line.split()
                continue
            if len(line) != SIZE:
                raise ArtError(f"{path}:{number}: a row must have {SIZE} characters")
            rows.append(line)
    if not kind or len(rows) != SIZE:
        raise ArtError(f"{path}: a kind line and {SIZE} rows are needed")
    return kind, rows


def colour_table(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)


def info_header(height, bits, colours, image_size):
    return struct.pack("<IiiHHIIiiII", 40, SIZE, height, 1, bits, 0, image_size, 0, 0, colours, 0)


def pack_rows(rows, bits, pixel):
    """Bottom-up rows of pixel values, each padded to a multiple of 4 bytes."""
    data = bytearray()
    per_byte = 8 // bits
    for row in reversed(rows):
        line = bytearray()
        for start in range(0, SIZE, per_byte):
            value = 0
            for ch in row[start:start + per_byte]:
                value = (value << bits) | pixel(ch)
            line.append(value)
        line.extend(b"\0" * (-len(line) % 4))
        data += line
    return bytes(data)


def bitmap_file(rows, bits, colours, pixel):
    table = colour_table(colours)
    pixels = pack_rows(rows, bits, pixel)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info_header(SIZE, bits, len(colours), len(pixels)) + table + pixels


def icon_file(path, rows):
    def colour(ch):
        if ch == TRANSPARENT:
            return BLACK
        if ch not in ICON_KEYS:
            raise ArtError(f"{path}: unknown colour key {ch!r}")
        return ICON_KEYS.index(ch)

    xor = pack_rows(rows, 4, colour)
    mask = pack_rows(rows, 1, lambda ch: 1 if ch == TRANSPARENT else 0)
    image = info_header(2 * SIZE, 4, 0, len(xor) + len(mask)) + colour_table(STANDARD_COLOURS) + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def tile_files(path, rows):
    strange = set("".join(rows)) - set("#.")
    if strange:
        raise ArtError(f"{path}: a tile holds only '#' and '.', not {''.join(sorted(strange))!r}")
    glyph = sum(row.count("#") for row in rows)
    if glyph != TILE_GLYPH_PIXELS:
        raise ArtError(f"{path}: the glyph has {glyph} pixels, not {TILE_GLYPH_PIXELS}")
    colour = bitmap_file(rows, 4, STANDARD_COLOURS, lambda ch: BLACK if ch == "#" else BLUE)
    mono = bitmap_file(rows, 1, [(0, 0, 0), (255, 255, 255)], lambda ch: 1 if ch == "#" else 0)
    return colour, mono


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)
    try:
        for path in argv[2:]:
            kind, rows = read_grid(path)
            if kind[0] == "icon" and len(kind) == 2:
                outputs = {kind[1]: icon_file(path, rows)}
            elif kind[0] == "tile" and len(kind) == 3:
                outputs = dict(zip(kind[1:], tile_files(path, rows)))
            else:
                raise ArtError(f"{path}: unknown kind line {' '.join(kind)!r}")
            for name, data in outputs.items():
                with open(os.path.join(out_dir, name), "wb") as f:
                    f.write(data)
    except (ArtError, OSError) as error:
        sys.stderr.write(f"mkart: {error}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

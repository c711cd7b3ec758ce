#!/usr/bin/env python3
"""check_includes.py on a small tree of its own: three rooms, one folder of two
libraries of which only one lies below the top room, a shared library spread
over two folders and a shared header with no library behind it. Each case adds
one include and names the problem it must give, or none.
"""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_includes  # noqa: E402

FILES = {
    "low/a.h": "", "low/a.cpp": "", "low/c.h": "", "low/c.cpp": "",
    "mid/m.h": "", "mid/m.cpp": "",
    "high/b.h": "", "high/b.cpp": "",
    "low/base.h": "", "low/base.cpp": "", "high/base_part.cpp": "",
    "proto/reply.h": "",
}

# lib_a and lib_c sit in low/, lib_m in mid/; lib_b in high/ links lib_a, lib_m
# (through a generator expression, as CMake keeps a private link) and base, not lib_c.
TARGETS = [
    "lib_a|STATIC_LIBRARY|{top}/low|a.h;a.cpp|",
    "lib_c|STATIC_LIBRARY|{top}/low|c.h;c.cpp|",
    "lib_m|STATIC_LIBRARY|{top}/mid|m.h;m.cpp|",
    "lib_b|STATIC_LIBRARY|{top}/high|b.h;b.cpp|lib_a;$<LINK_ONLY:lib_m>;base",
    "base|STATIC_LIBRARY|{top}|{top}/low/base.h;{top}/low/base.cpp;{top}/high/base_part.cpp|",
]

CASES = [
    ("nothing included", None, None, []),
    ("a room's own header", "high/b.cpp", "high/b.h", []),
    ("a header beside the source", "high/b.cpp", "b.h", []),
    ("a header of a room below", "high/b.cpp", "mid/m.h", []),
    ("a shared library's header", "low/a.cpp", "low/base.h", []),
    ("a shared header with no library", "low/a.cpp", "proto/reply.h", []),
    ("a header of a higher room", "low/a.cpp", "high/b.h", ["low/a.cpp:1: low includes high/b.h of high"]),
    # lib_b links lib_a but not lib_c: low/ is not below high/, whose files reach
    # into it only through the shared headers, as unsetup/ does into archive/.
    ("an unlinked library of a folder partly below", "high/b.cpp", "low/c.h",
     ["high/b.cpp:1: high includes low/c.h of low"]),
    ("a linked library of a folder partly below", "high/b.cpp", "low/a.h",
     ["high/b.cpp:1: high includes low/a.h of low"]),
    ("a shared file including a room's header", "low/base.cpp", "low/a.h",
     ["low/base.cpp:1: a shared file includes low/a.h"]),
    ("a shared file in another folder", "high/base_part.cpp", "high/b.h",
     ["high/base_part.cpp:1: a shared file includes high/b.h"]),
]


def problems(source, header):
    with tempfile.TemporaryDirectory() as directory:
        top = pathlib.Path(directory).resolve()
        for name, text in FILES.items():
            (top / name).parent.mkdir(parents=True, exist_ok=True)
            (top / name).write_text(text)
        if source:
            (top / source).write_text(f'#include "{header}"\n')
        rooms = top / "rooms.txt"
        rooms.write_text("\n".join([f"build|{top}/build", "shared libraries|base", "shared headers|proto/reply.h"]
                                   + [t.format(top=top) for t in TARGETS]) + "\n")
        return check_includes.check(check_includes.Build(top, rooms))


class CheckIncludes(unittest.TestCase):
    def test_cases(self):
        for what, source, header, expected in CASES:
            with self.subTest(what):
                self.assertEqual(problems(source, header), expected)


if __name__ == "__main__":
    unittest.main()

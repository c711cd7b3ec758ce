#!/usr/bin/env python3
"""check_docs.py on a document and a source file of its own: each case is a
document's text and the problems it must give, or none.
"""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_docs  # noqa: E402

SOURCE = "int First()\n{\n    return 1;\n}\n\nint Second()\n{\n    return 2;\n}\n"

MARK = "<!-- example: tests/a.cpp -->\n"

CASES = [
    ("the whole file", MARK + "```cpp\n" + SOURCE + "```\n", []),
    ("lines left out", MARK + "```cpp\nint First()\n...\nint Second()\n{\n...\n}\n```\n", []),
    ("a line that is not there", MARK + "```cpp\nint First()\n{\n    return 3;\n```\n",
     ["doc.md:2: the example is not what tests/a.cpp holds"]),
    ("lines out of their order", MARK + "```cpp\nint Second()\n...\nint First()\n```\n",
     ["doc.md:2: the example is not what tests/a.cpp holds"]),
    ("lines apart without a gap marked", MARK + "```cpp\nint First()\nint Second()\n```\n",
     ["doc.md:2: the example is not what tests/a.cpp holds"]),
    ("no mark", "text\n\n```cpp\nint First()\n```\n", ["doc.md:3: a cpp example without <!-- example: PATH --> before it"]),
    ("a mark naming no file", "<!-- example: tests/b.cpp -->\n```cmake\nx\n```\n",
     ["doc.md:2: the example's file tests/b.cpp does not exist"]),
    ("a block of another language", "```ini\n[desktop]\n```\n", []),
    ("a named path that exists", "See `tests/a.cpp` and `tests/`.\n", []),
    ("a named path that does not", "See `tests/gone.cpp`.\n", ["doc.md:1: names tests/gone.cpp, which is not in the tree"]),
    ("a pattern is not a path", "See `tests/<room>/` and `build/x`.\n", []),
]


class CheckDocs(unittest.TestCase):
    def test_cases(self):
        for what, text, expected in CASES:
            with self.subTest(what):
                with tempfile.TemporaryDirectory() as directory:
                    top = pathlib.Path(directory)
                    (top / "tests").mkdir()
                    (top / "tests/a.cpp").write_text(SOURCE)
                    (top / "doc.md").write_text(text)
                    self.assertEqual(check_docs.check(top, top / "doc.md"), expected)


if __name__ == "__main__":
    unittest.main()

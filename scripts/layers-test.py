#!/usr/bin/env python3
"""The layer check on a tiny tree of its own: the tree as drawn passes, and each way of
breaking the arrows (or the table) fails with the file, the line and the arrow named.

    python3 scripts/layers-test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layers.py")

DOC = """# A house
```layers
app      -> game
game     -> base/io
base/io  -> base/core
base/core ->
tests/support -> base
tests/game    -> game, tests/support
base/io/Special.cpp -> game   # the io room reads a level
```
"""

TREE = {
    "app/Main.cpp": '#include "game/Level.h"\n#include "Local.h"\n#include "base/core/Math.h"\n#include <vector>\n',
    "app/Local.h": "",
    "game/Level.h": '#include "base/io/File.h"\n// #include "app/Local.h"\n#include "stdio.h"\n',
    "base/core/Math.h": "",
    "base/io/File.h": '#include "base/core/Math.h"\n',
    "base/io/Special.cpp": '#include "game/Level.h"\n',
    "tests/support/Fixture.h": '#include "base/io/File.h"\n',
    "tests/game/LevelTest.cpp": '#include "support/Fixture.h"\n#include "game/Level.h"\n',
}

# name, files changed (None removes one), the document (None: DOC), what the check prints.
CASES = [
    ("the tree as drawn", {}, None, None),
    (
        "a back-arrow",
        {"game/Level.h": '#include "base/io/File.h"\n#include "app/Local.h"\n'},
        None,
        'game/Level.h:2: #include "app/Local.h" draws game -> app, a back-arrow: app builds on game',
    ),
    (
        "an arrow to the side",
        {"tests/support/Fixture.h": '#include "game/Level.h"\n'},
        None,
        'tests/support/Fixture.h:1: #include "game/Level.h" draws tests/support -> game, which '
        "docs/architecture.md does not draw (tests/support builds on base)",
    ),
    (
        "a back-arrow between rooms, in angle brackets",
        {"base/core/Math.h": "\n#include <base/io/File.h>\n"},
        None,
        "base/core/Math.h:2: #include <base/io/File.h> draws base/core -> base/io, a back-arrow",
    ),
    (
        "a back-arrow through a relative path",
        {"base/core/Math.h": '#include "../io/File.h"\n'},
        None,
        'base/core/Math.h:1: #include "../io/File.h" draws base/core -> base/io',
    ),
    (
        "an exception serves its own file only",
        {"base/io/File.h": '#include "game/Level.h"\n'},
        None,
        'base/io/File.h:1: #include "game/Level.h" draws base/io -> game',
    ),
    (
        "an exception no include needs",
        {"base/io/Special.cpp": '#include "base/io/File.h"\n'},
        None,
        "docs/architecture.md:9: the exception base/io/Special.cpp -> game is no longer needed",
    ),
    ("a source in no layer", {"tools/Gen.cpp": ""}, None, "tools/Gen.cpp: in no layer"),
    (
        "arrows in a circle",
        {},
        DOC.replace("base/core ->", "base/core -> app"),
        "the arrows run in a circle: app -> game -> base/io -> base/core -> app",
    ),
    ("no table", {}, "# A house\n", "holds no ```layers block"),
    (
        "an exception without its reason",
        {},
        DOC.replace("   # the io room reads a level", ""),
        "docs/architecture.md:9: the exception for base/io/Special.cpp gives no reason",
    ),
    (
        "a name that is no layer",
        {},
        DOC.replace("app      -> game", "app      -> gmae"),
        "docs/architecture.md:3: 'gmae' names no layer",
    ),
]


def run_check(files, doc):
    with tempfile.TemporaryDirectory() as root:
        tree = dict(TREE, **{"docs/architecture.md": DOC if doc is None else doc})
        tree.update(files)
        for path, text in tree.items():
            if text is None:
                continue
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        subprocess.run(["git", "init", "-q", root], check=True)
        return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class LayersTest(unittest.TestCase):
    def test_cases(self):
        for name, files, doc, expected in CASES:
            with self.subTest(name):
                result = run_check(files, doc)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(expected, result.stderr)
                    # One fault, one line: nothing else in the tree was blamed.
                    self.assertEqual(len(result.stderr.strip().split("\n")), 1, result.stderr)


if __name__ == "__main__":
    unittest.main()

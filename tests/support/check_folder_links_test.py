#!/usr/bin/env python3
"""Runs scripts/check-folder-links over small source trees."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-folder-links"

# (name, files by path, the links given, the lines that must be reported)
CASES = [
    ("includes and links agree",
     {"app/a.cpp": '#include "app/a.h"\n#include "model/m.h"\n', "model/m.h": "#include <QString>\n"},
     ["app=model", "model="], []),
    ("an include without its link, in a header of a subfolder",
     {"app/records/a.h": '#include "model/m.h"\n', "model/m.h": ""},
     ["app="], ["app includes model but does not link it"]),
    ("a link without an include",
     {"app/a.cpp": '#include <model/m.h>\n// #include "model/m.h" is a comment here\n', "model/m.h": ""},
     ["app=model"], ["app links model but includes none of its headers"]),
    ("an include of a file outside the tree's folders",
     {"app/a.cpp": '#include "support/fixture.h"\n#include "a_local.h"\n'},
     ["app="], []),
]


class CheckFolderLinks(unittest.TestCase):
    def test_cases(self):
        for name, files, links, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                for path, text in files.items():
                    (root / path).parent.mkdir(parents=True, exist_ok=True)
                    (root / path).write_text(text)
                run = subprocess.run([sys.executable, str(CHECK), folder, *links], capture_output=True, text=True)
                self.assertEqual(run.stdout.splitlines(), expected)
                self.assertEqual(run.returncode, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main()

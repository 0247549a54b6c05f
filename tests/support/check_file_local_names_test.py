#!/usr/bin/env python3
"""Runs scripts/check-file-local-names over pairs of small source files."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

from name_check_cases import check_pairs

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-file-local-names"

# (name, first file, second file, the names that must be reported)
CASES = [
    ("anonymous functions", "namespace {\nint helper(int a) { return a; }\n}\n",
     "namespace {\nQString helper(const QString& a) { return a; }\n}\n", {"helper"}),
    ("static variables and functions", "static const int limit = 3;\nstatic void tidy() {}\n",
     "static constexpr double limit{4};\nstatic int tidy(int) { return 0; }\n", {"limit", "tidy"}),
    ("types and their unscoped values",
     "namespace {\nenum Kind : int { blob = 1, tree };\nstruct Row { int a; };\n}\n",
     "namespace {\nenum class Other { blob };\nclass Row {};\nconstexpr int tree = 2;\n}\n", {"Row", "tree"}),
    ("lambdas and templates", "namespace {\nconst auto pick = [](int a) { return a; };\n"
     "template <typename T = int> T twice(T a) { return a * 2; }\n}\n",
     "namespace {\nstd::function<int(int)> pick;\ntemplate <typename T> T twice(T a, T b);\n}\n", {"pick", "twice"}),
    ("every name of a declaration, and none inside its initialisers",
     "namespace {\nconstexpr double top = 1, bottom = 2;\nstd::pair<int, int> span{1, 2}, other;\n"
     "const auto call = [](int a, int b) -> int { return std::max({a, b}); }, after = call;\n}\n",
     "namespace {\nconstexpr int bottom = 3;\nint other;\nint b;\nint after;\n}\n", {"bottom", "other", "after"}),
    ("the same alias for the same type", "namespace {\nusing Tool = Installer::Tool;\n}\n",
     "namespace {\nusing Tool = Installer :: Tool;\n}\n", set()),
    ("a using-declaration against a helper of its name",
     "namespace {\nusing zones::berlin;\nusing zones::paris;\n}\n",
     "namespace {\nusing zones :: paris;\nQDateTime berlin(int day);\n}\n", {"berlin"}),
    ("one alias for different types", "namespace {\nusing Result = std::expected<int, A>;\n}\n",
     "namespace {\nusing Result = std::expected<int, B>;\n}\n", {"Result"}),
    ("names that are not file-local",
     "namespace tavrin {\nint shared();\n}\nclass Box {\n  static int count;\n};\n"
     "void run()\n{\n  static int calls = 0;\n  auto local = 1;\n}\n",
     "namespace tavrin {\nint shared() { return 1; }\n}\nint Box::count = 0;\n"
     "void walk()\n{\n  static int calls = 1;\n  int local = 2;\n}\n", set()),
    ("braces and semicolons in comments and literals",
     "// namespace { int hidden; }\nconst char* text = \"namespace { int hidden;\";\n"
     "const char16_t open = u'{';\nconst char* raw = R\"x(} int hidden; {)x\";\n"
     "const long big = 1'000;\nnamespace {\nint visible = 1;\n}\n",
     "/* static int hidden; { */\nnamespace {\nint visible = 2;\n}\n", {"visible"}),
    ("a macro call without a semicolon", "namespace {\nQ_LOGGING_CATEGORY(lc, \"a\")\nint after() { return 1; }\n}\n",
     "namespace {\nQ_LOGGING_CATEGORY(lc2, \"b\")\nint after(int) { return 2; }\n}\n", {"after"}),
    ("an anonymous namespace after a macro call without a semicolon",
     "Q_LOGGING_CATEGORY(lcWatch, \"a\")\n\nnamespace {\nint helper() { return 1; }\n}\n",
     "Q_LOGGING_CATEGORY(lcFonts, \"b\")\n\nnamespace {\nint helper(int) { return 2; }\n}\n", {"helper"}),
    ("brace initialisers and lambdas in a macro's arguments",
     "namespace {\nstruct Row { int a; };\nINSTANTIATE(Rows, testing::Values(Row{1}, Row{2}),\n    Named());\n}\n",
     "namespace {\nstruct Other { int a; };\nINSTANTIATE(More, testing::Values(Other{[] { return 1; }()}),\n    Named());\n}\n",
     set()),
]


class CheckFileLocalNames(unittest.TestCase):
    def test_cases(self):
        check_pairs(self, CHECK, CASES, "file-local name")

    def test_a_header_is_not_read(self):
        with tempfile.TemporaryDirectory() as folder:
            header = pathlib.Path(folder) / "one.h"
            source = pathlib.Path(folder) / "one.cpp"
            header.write_text("namespace {\nint helper();\n}\n")
            source.write_text("namespace {\nint helper() { return 1; }\n}\n")
            run = subprocess.run([sys.executable, str(CHECK), "library", str(header), str(source)],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_list_of_libraries_is_checked_library_by_library(self):
        # The same name in two libraries is no clash; twice in one is, and
        # fails the whole list.
        with tempfile.TemporaryDirectory() as folder:
            files = {}
            for name in ("a1", "a2", "b1", "b2"):
                files[name] = pathlib.Path(folder) / f"{name}.cpp"
                files[name].write_text("namespace {\nint helper() { return 1; }\n}\n" if name != "a2" else "")
            lists = pathlib.Path(folder) / "lists.txt"
            lists.write_text(f"alpha\t{files['a1']}\t{files['a2']}\nbeta\t{files['b1']}\t{files['b2']}\n")
            run = subprocess.run([sys.executable, str(CHECK), "--lists", str(lists)], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stderr)
            self.assertIn("beta: the file-local name 'helper'", run.stderr)
            self.assertNotIn("alpha:", run.stderr)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Runs scripts/check-namespace-names over small executables of two files."""

import pathlib
import tempfile
import unittest

from name_check_cases import check_pairs, run_check

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-namespace-names"

# (name, first file, second file, the names that must be reported)
CASES = [
    # The clash that once left a deleting destructor at address 0.
    ("a class and a struct of one name", "class TimeLog : public QObject {\n  Q_OBJECT\n};\n",
     "#include <optional>\n\nstruct TimeLog {\n  double minutes = 0;\n};\n", {"TimeLog"}),
    ("the same name nested in different scopes",
     "struct AgentAPI::TimeLog {\n  double minutes;\n};\nnamespace Cloud {\nstruct Row {};\n}\n",
     "class TimeLog {};\nnamespace Store {\nstruct Row {};\n}\n", set()),
    ("namespaces opened in two ways", "namespace A::B {\nenum class Kind { one };\n}\n",
     "namespace A {\nnamespace B {\nenum Kind { two };\n}\n}\n", {"A::B::Kind"}),
    ("a free function with one signature twice",
     "namespace Blanks {\ninline bool isBlank(QChar unit) { return unit == u'\\t'; }\n}\n",
     "namespace Blanks {\nbool isBlank(QChar character)\n{\n  return false;\n}\n}\n", {"Blanks::isBlank(QChar)"}),
    ("overloads, members, operators and a library's main",
     "QString label(BenchSection section) { return {}; }\nvoid Box::open(int a) {}\n"
     "Box::~Box() {}\nbool operator==(const A&, const A&) { return true; }\nint main(int argc, char** argv) {}\n",
     "QString label(NextKind kind = NextKind::doIt) { return {}; }\nvoid Tray::open(int a) {}\n"
     "Tray::~Tray() {}\nbool operator==(const B&, const B&) { return true; }\nint main(int argc, char** argv) {}\n",
     set()),
    ("parameter names and defaults do not tell functions apart",
     "size_t qHash(const RepoSlug& slug, size_t seed = 0) noexcept { return 0; }\n",
     "size_t qHash(const RepoSlug &other, size_t s) noexcept\n{\n  return 1;\n}\n", {"qHash(const RepoSlug&, size_t)"}),
    ("file-local and declared-only names",
     "namespace {\nstruct Row {};\nint helper() { return 1; }\n}\nstatic int tidy() { return 0; }\nclass Later;\n",
     "namespace {\nstruct Row {};\nint helper() { return 2; }\n}\nstatic int tidy() { return 1; }\n"
     "class Later {};\n", set()),
    ("definitions after a macro call without a semicolon",
     "Q_LOGGING_CATEGORY(lcWatch, \"a\")\n\nnamespace {\nstruct Local {};\n}\nstruct Shared {};\n",
     "Q_LOGGING_CATEGORY(lcFonts, \"b\")\n\nnamespace {\nstruct Local {};\n}\nstruct Shared {};\n", {"Shared"}),
    ("specialisations by their arguments",
     "template <>\nstruct std::hash<ObjectID> {\n};\ntemplate <typename T>\nstruct Box {\n};\n",
     "template <>\nstruct std::hash<RepoSlug> {\n};\ntemplate <typename T>\nstruct Box {\n};\n", {"Box"}),
]


class CheckNamespaceNames(unittest.TestCase):
    def test_cases(self):
        check_pairs(self, CHECK, CASES, "is defined in")

    def test_included_headers_count_and_each_executable_is_checked_alone(self):
        # A header comes in through an include from the file's own folder or
        # a root; two test programs may each have a helper of one name.
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "src" / "time").mkdir(parents=True)
            (root / "tests").mkdir()
            (root / "src" / "time" / "time_log.h").write_text("class TimeLog {};\n")
            (root / "src" / "time" / "time_log.cpp").write_text('#include "time_log.h"\n')
            (root / "tests" / "record.h").write_text("struct TimeLog {};\n")
            (root / "tests" / "one.cpp").write_text('#include "time/time_log.h"\n#include "record.h"\n')
            (root / "tests" / "two.cpp").write_text("struct TimeLog {};\n")
            (root / "tests" / "three.cpp").write_text("struct TimeLog {};\n")
            lists = root / "lists.txt"
            lists.write_text(f"app\t{root}/src/time/time_log.cpp\n"
                             f"one_tests\t{root}/tests/one.cpp\n"
                             f"others_tests\t{root}/tests/two.cpp\n"
                             f"more_tests\t{root}/tests/three.cpp\n")
            cache = root / "cache.json"
            depfile = root / "names.d"
            arguments = ["--root", str(root / "src"), "--cache", str(cache), "--depfile", str(depfile), "names.stamp",
                         "--lists", str(lists)]
            for attempt in ("first", "cached"):
                with self.subTest(attempt):
                    result = run_check(CHECK, *arguments)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn("one_tests: 'TimeLog' is defined in 2 files", result.stderr)
                    self.assertNotIn("app:", result.stderr)
                    self.assertNotIn("others_tests:", result.stderr)
                    # The build runs the check again when any file it read changes.
                    self.assertIn(f"{root}/tests/record.h", depfile.read_text())
            (root / "tests" / "record.h").write_text("struct Record {};\n")
            self.assertEqual(run_check(CHECK, *arguments).returncode, 0)


if __name__ == "__main__":
    unittest.main()

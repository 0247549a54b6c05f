#!/usr/bin/env python3
"""Links small programs through scripts/link-checked, as the build links
every executable."""

import pathlib
import subprocess
import tempfile
import unittest

LINK_CHECKED = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "link-checked"

# (name, the program, the line the refusal names; None where it links)
CASES = [
    # What an ODR clash left in the app: a function the program would call
    # at address 0.
    ("a weak undefined function of ours",
     "namespace Clock { void stop() __attribute__((weak)); }\n"
     "int main() { if (Clock::stop) Clock::stop(); return 0; }\n", "  Clock::stop()"),
    ("a program with the C runtime's own weak symbols only",
     "#include <string>\nint main(int argc, char**) { return std::string(argc, 'x').size() == 3; }\n", None),
    ("a weak undefined C function", "extern \"C\" void optional_hook() __attribute__((weak));\n"
     "int main() { return optional_hook ? 1 : 0; }\n", None),
]


def link(folder, program):
    source = pathlib.Path(folder) / "program.cpp"
    source.write_text(program)
    output = pathlib.Path(folder) / "program"
    run = subprocess.run([str(LINK_CHECKED), "g++", "-std=c++23", "-fuse-ld=lld", str(source), "-o", str(output)],
                         capture_output=True, text=True)
    return run, output


class LinkChecked(unittest.TestCase):
    def test_cases(self):
        for name, program, named in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                run, output = link(folder, program)
                self.assertEqual(run.returncode, 0 if named is None else 1, run.stderr)
                # Nothing is left to run of a refused program.
                self.assertEqual(output.exists(), named is None)
                if named:
                    self.assertIn("weak undefined symbols", run.stderr)
                    self.assertIn(named + "\n", run.stderr)

    def test_a_failed_link_fails_as_it_is(self):
        with tempfile.TemporaryDirectory() as folder:
            run, _ = link(folder, "void missing();\nint main() { missing(); }\n")
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("missing()", run.stderr)
            self.assertNotIn("weak undefined symbols", run.stderr)


if __name__ == "__main__":
    unittest.main()

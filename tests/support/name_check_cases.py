"""The table runner the tests of the two name checks in scripts/ share."""

import pathlib
import subprocess
import sys
import tempfile


def run_check(check, *arguments):
    return subprocess.run([sys.executable, str(check), *arguments], capture_output=True, text=True)


def check_pairs(test, check, cases, marker):
    """Runs `check` over each case's pair of files, (name, first file's text,
    second file's text, the names that must be reported), as the sources of
    one target, and asserts that it reports those names, each on a line that
    holds `marker`, and fails exactly when there are any."""
    for name, first, second, clashes in cases:
        with test.subTest(name), tempfile.TemporaryDirectory() as folder:
            paths = []
            for index, text in enumerate((first, second)):
                path = pathlib.Path(folder) / f"file{index}.cpp"
                path.write_text(text)
                paths.append(str(path))
            run = run_check(check, "target", *paths)
            reported = {line.split("'")[1] for line in run.stderr.splitlines() if marker in line}
            test.assertEqual(reported, clashes, run.stderr)
            test.assertEqual(run.returncode, 1 if clashes else 0, run.stderr)

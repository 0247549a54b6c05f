#!/usr/bin/env python3
"""Runs scripts/npm-ci-if-changed against a registry that cannot be reached."""

import json
import os
import pathlib
import subprocess
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "npm-ci-if-changed"


class NpmCiIfChanged(unittest.TestCase):
    def test_a_failed_fetch_says_in_one_line_what_is_missing_and_what_to_do(self):
        with tempfile.TemporaryDirectory() as root:
            source = pathlib.Path(root, "tools")
            source.mkdir()
            # Port 9 (discard) on the loopback answers no one: the fetch fails at once.
            tarball = "http://127.0.0.1:9/stand-in-font-1.0.0.tgz"
            dependencies = {"stand-in-font": "1.0.0", "stand-in-compiler": "1.0.0"}
            (source / "package.json").write_text(json.dumps({"name": "t", "private": True, "dependencies": dependencies}))
            (source / "package-lock.json").write_text(json.dumps({
                "name": "t", "lockfileVersion": 3, "requires": True,
                "packages": {"": {"name": "t", "dependencies": dependencies},
                             **{f"node_modules/{name}": {"version": "1.0.0", "resolved": tarball}
                                for name in dependencies}}}))
            environment = dict(os.environ, npm_config_registry="http://127.0.0.1:9/", npm_config_fetch_retries="0",
                               npm_config_cache=str(pathlib.Path(root, "cache")))
            run = subprocess.run([str(SCRIPT), str(source), str(pathlib.Path(root, "out"))], env=environment,
                                 capture_output=True, text=True, timeout=300)
            self.assertEqual(run.returncode, 1)
            last = run.stderr.strip().splitlines()[-1]
            self.assertTrue(last.startswith("Could not fetch stand-in-font, stand-in-compiler from the npm registry"),
                            last)
            self.assertIn("npm config set registry", last)
            # Nothing is marked installed, so the next run tries again.
            self.assertFalse(pathlib.Path(root, "out/node_modules/.installed-package-lock.json").exists())


if __name__ == "__main__":
    unittest.main()

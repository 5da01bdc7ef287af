"""Checks scripts/include_cycles.py on small trees of files written here:
it names the files of a circle of includes (a header and its source counted
as one unit), finds a header through the include roots and next to the
including file, and passes trees whose files include each other one way.

Usage: include_cycles_test.py SOURCE-DIR"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None


def run(files):
    """Writes the files (path: lines) into a fresh folder and runs the check
    there on all of them; returns its exit code and what it printed."""
    with tempfile.TemporaryDirectory() as root:
        for path, lines in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write("".join(line + "\n" for line in lines))
        done = subprocess.run([sys.executable, SCRIPT, *sorted(files)], cwd=root,
                              capture_output=True, text=True, check=False)
    return done.returncode, done.stdout


class IncludeCycles(unittest.TestCase):
    def test_layered_files_pass(self):
        code, out = run({
            "a/top.h": ['#include "a/middle.h"'],
            "a/top.cpp": ['#include "a/top.h"', '#include "a/leaf.h"', "#include <vector>"],
            "a/middle.h": ['#include "a/leaf.h"'],
            "a/middle.cpp": ['#include "a/middle.h"'],
            "a/leaf.h": ["#pragma once"],
            "a/leaf.cpp": ['#include "a/leaf.h"'],
        })
        self.assertEqual((code, out), (0, ""))

    def test_a_source_that_includes_the_header_that_includes_it_is_a_circle(self):
        code, out = run({
            "a/state.h": ['#include "a/button.h"'],
            "a/button.h": ["#pragma once"],
            "a/button.cpp": ['#include "a/button.h"', "", '#include "a/state.h"'],
        })
        self.assertEqual(code, 1)
        self.assertIn("a/button -> a/state -> a/button", out)
        self.assertIn("a/button.cpp:3 includes a/state.h", out)
        self.assertIn("a/state.h:1 includes a/button.h", out)

    def test_a_circle_through_three_units_names_each_include(self):
        code, out = run({
            "p/one.cpp": ['#include "p/two.h"'],
            "p/two.h": ["#pragma once"],
            "p/two.cpp": ['#include "p/three.h"'],
            "p/three.h": ['#include "p/one.h"'],
            "p/one.h": ["#pragma once"],
            "p/outside.cpp": ['#include "p/one.h"'],
        })
        self.assertEqual(code, 1)
        self.assertIn("p/one -> p/two -> p/three -> p/one", out)
        for line in ("p/one.cpp:1 includes p/two.h", "p/two.cpp:1 includes p/three.h",
                     "p/three.h:1 includes p/one.h"):
            self.assertIn(line, out)
        self.assertNotIn("outside", out)

    def test_every_unit_of_a_knot_is_named(self):
        # Two circles that share the hub: both are printed.
        code, out = run({
            "t/hub.cpp": ['#include "t/left.h"', '#include "t/right.h"'],
            "t/left.h": ["#pragma once"],
            "t/left.cpp": ['#include "t/hub.h"'],
            "t/right.h": ["#pragma once"],
            "t/right.cpp": ['#include "t/hub.h"'],
            "t/hub.h": ["#pragma once"],
        })
        self.assertEqual(code, 1)
        self.assertIn("t/hub -> t/left -> t/hub", out)
        self.assertIn("t/right -> t/hub -> t/right", out)

    def test_headers_are_found_in_the_tests_root_and_beside_the_file(self):
        code, out = run({
            "tests/support/fixture.h": ['#include "unit/x/helper.h"'],
            "tests/unit/x/helper.h": ['#include "near.h"'],
            "tests/unit/x/near.h": ['#include "support/fixture.h"'],
        })
        self.assertEqual(code, 1)
        self.assertIn("tests/support/fixture -> tests/unit/x/helper -> tests/unit/x/near"
                      " -> tests/support/fixture", out)

    def test_includes_of_files_outside_the_list_are_left_out(self):
        code, out = run({
            "a/one.h": ['#include "a/generated.h"', '#include "other/thing.h"'],
            "a/one.cpp": ['#include "a/one.h"'],
        })
        self.assertEqual((code, out), (0, ""))


if __name__ == "__main__":
    SCRIPT = os.path.join(os.path.abspath(sys.argv.pop(1)), "scripts", "include_cycles.py")
    unittest.main()

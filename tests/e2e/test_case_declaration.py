"""The declaration of cases, without processes: a case declared wrongly
stops the registration with a message that names its file and line, a
module's cases are its own, in the order of their functions, and a case
file that imports a module of its folder other than the harness is named
with the line of that import."""

import os
import tempfile
import types
import unittest

from harness.declaration import CaseDeclarationError, cases_of
from harness.imports import foreign_imports

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = "import harness as h\n\n"


def planted(body):
    """A module named planted (planted.py) made of `body`."""
    module = types.ModuleType("planted")
    module.__file__ = "/somewhere/planted.py"
    exec(compile(HEADER + body, module.__file__, "exec"), module.__dict__)
    return module


WRONG = [
    ("no timeout", '@h.case("sound_x")\ndef x(hx):\n    pass\n',
     "planted.py:3: the case sound_x declares no timeout="),
    ("a timeout within the tear-down", '@h.case("sound_x", timeout=15)\ndef x(hx):\n    pass\n',
     "planted.py:3: the case sound_x has timeout=15"),
    ("a timeout of part seconds", '@h.case("sound_x", timeout=90.5)\ndef x(hx):\n    pass\n',
     "planted.py:3: the case sound_x has timeout=90.5"),
    ("a timeout that is text", '@h.case("sound_x", timeout="90")\ndef x(hx):\n    pass\n',
     "planted.py:3: the case sound_x has timeout='90'"),
    ("no processor", '@h.case("sound_x", timeout=90, processors=0)\ndef x(hx):\n    pass\n',
     "planted.py:3: the case sound_x has processors=0"),
    ("no name", "@h.case\ndef x(hx):\n    pass\n", "planted.py:3: the case has no name"),
    ("a name that is no test name", '@h.case("Sound x", timeout=90)\ndef x(hx):\n    pass\n',
     "planted.py:3: the case name 'Sound x' is not"),
    ("a name twice", '@h.case("sound_x", timeout=90)\ndef x(hx):\n    pass\n\n\n'
     '@h.case("sound_x", timeout=90)\ndef y(hx):\n    pass\n',
     "planted.py:8: the case name sound_x is declared twice"),
    ("a CASES table", 'def x(hx):\n    pass\n\n\nCASES = {"sound_x": x}\n',
     "planted.py: a CASES table registers nothing"),
    ("no case at all", "def x(hx):\n    pass\n", "planted.py declares no case"),
]

RIGHT = '''
@h.case("sound_b", timeout=120, processors=3)
def b(hx):
    pass


def helper(hx):
    pass


@h.case("sound_a", timeout=60)
def a(hx):
    pass
'''


class CaseDeclarationTest(unittest.TestCase):
    def test_a_case_declared_wrongly_is_refused_with_its_place(self):
        for what, body, message in WRONG:
            with self.subTest(what):
                with self.assertRaises(CaseDeclarationError) as raised:
                    cases_of(planted(body))
                self.assertTrue(str(raised.exception).startswith(message),
                                "%r does not begin with %r" % (str(raised.exception), message))

    def test_the_cases_of_a_module_are_its_own_in_their_order(self):
        module = planted(RIGHT)
        # A case that the module imports from another case file.
        other = planted('@h.case("sound_other", timeout=90)\ndef other(hx):\n    pass\n')
        other.other.__module__ = "test_other"
        module.other = other.other
        cases = cases_of(module)
        self.assertEqual([(c.name, c.timeout, c.processors, c.time_limit()) for c in cases],
                         [("sound_b", 120, 3, 105), ("sound_a", 60, 1, 45)])
        self.assertIs(cases[1].run, module.a)


# Imports of another module of the case files' folder, each with the line
# it stands on.
FOREIGN = [
    ("another case file", "import test_other\n", 1),
    ("a name from another case file", "from test_other import helper\n", 1),
    ("another case file under a name", "import os\nimport test_other as other\n", 2),
    ("a helper module beside the case files", "import helpers\n", 1),
    ("a module of a package beside them", "import tools.more\n", 1),
    ("an import inside a function", "def x(hx):\n    from test_other import helper\n", 2),
    ("an import among others", "import os, helpers\n", 1),
    ("a relative import", "from . import test_other\n", 1),
]

# Imports that a case file may make.
ALLOWED = ("import os\nimport time\nfrom collections import deque\n\nimport harness as h\n"
           "import harness.declaration\nfrom harness.imports import foreign_imports\n"
           "from harness import check\n")


class CaseFileImportTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tralindo-imports-")
        self.addCleanup(self.folder.cleanup)
        for name in ("test_other.py", "helpers.py", "tools/__init__.py", "harness/__init__.py"):
            path = os.path.join(self.folder.name, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        self.case_file = os.path.join(self.folder.name, "test_planted.py")

    def test_an_import_of_another_module_of_the_folder_is_named_with_its_line(self):
        for what, body, line in FOREIGN:
            with self.subTest(what):
                problems = foreign_imports(self.case_file, HEADER + body)
                self.assertEqual(len(problems), 1, problems)
                where = "test_planted.py:%d: imports " % (HEADER.count("\n") + line)
                self.assertTrue(problems[0].startswith(where),
                                "%r does not begin with %r" % (problems[0], where))

    def test_the_harness_and_the_standard_library_may_be_imported(self):
        self.assertEqual(foreign_imports(self.case_file, ALLOWED), [])

    def test_the_file_is_read_when_no_source_is_given(self):
        with open(self.case_file, "w") as f:
            f.write(HEADER + "import helpers\n")
        self.assertEqual(len(foreign_imports(self.case_file)), 1)

    def test_the_case_files_here_import_no_other_module_of_their_folder(self):
        for name in sorted(os.listdir(HERE)):
            if name.startswith("test_") and name.endswith(".py"):
                with self.subTest(name):
                    self.assertEqual(foreign_imports(os.path.join(HERE, name)), [])


if __name__ == "__main__":
    unittest.main()

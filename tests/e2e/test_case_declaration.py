"""The declaration of cases, without processes: a case declared wrongly
stops the registration with a message that names its file and line, and
a module's cases are its own, in the order of their functions."""

import types
import unittest

from harness.declaration import CaseDeclarationError, cases_of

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


if __name__ == "__main__":
    unittest.main()

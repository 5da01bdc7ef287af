"""Declaring a case beside the function that runs it: its name, the time
CTest gives it and the processors it claims. CMake reads the declarations
at configure time (list_cases.py), and a case file's command line runs
them (runner.py), so each case is registered in one place."""

import os
import re

# The harness ends a case itself this many seconds before CTest would, so
# that it can tear its processes down and keep its screenshots.
TEARDOWN_SECONDS = 15

_NAME = re.compile(r"[a-z][a-z0-9_]*\Z")


class CaseDeclarationError(Exception):
    """A case declared so that it cannot be registered."""


class Case:
    def __init__(self, name, run, timeout, processors):
        self.name = name
        self.run = run
        self.timeout = timeout
        self.processors = processors

    def time_limit(self):
        """Seconds after which the harness fails the case and tears down."""
        return self.timeout - TEARDOWN_SECONDS


def _where(function):
    code = function.__code__
    return "%s:%d" % (os.path.basename(code.co_filename), code.co_firstlineno)


def _whole_number(value):
    return isinstance(value, int) and not isinstance(value, bool)


def case(name, timeout=None, processors=1):
    """Declares the function below (it is handed the Harness) as the case
    `name`, the CTest test e2e_<name>, which CTest stops after `timeout`
    seconds. A case that listens to the microphone in real time claims
    processors=3, so that a parallel run leaves its trainer, sound server
    and feeder enough time."""
    if callable(name):
        raise CaseDeclarationError(
            '%s: the case has no name; write @h.case("<name>", timeout=<seconds>)' % _where(name))

    def declare(run):
        where = _where(run)
        if not isinstance(name, str) or not _NAME.match(name):
            raise CaseDeclarationError("%s: the case name %r is not lower-case letters, digits "
                                       "and _, beginning with a letter" % (where, name))
        if timeout is None:
            raise CaseDeclarationError("%s: the case %s declares no timeout= (the seconds CTest "
                                       "gives it)" % (where, name))
        if not _whole_number(timeout) or timeout <= TEARDOWN_SECONDS:
            raise CaseDeclarationError("%s: the case %s has timeout=%r; it must be whole seconds, "
                                       "more than the %d the harness keeps for its tear-down"
                                       % (where, name, timeout, TEARDOWN_SECONDS))
        if not _whole_number(processors) or processors < 1:
            raise CaseDeclarationError("%s: the case %s has processors=%r; it must be a whole "
                                       "number, at least 1" % (where, name, processors))
        run.e2e_case = Case(name, run, timeout, processors)
        return run

    return declare


def cases_of(module):
    """The cases that the module declares itself, in the order of their
    functions (a case imported from another file is that file's)."""
    source = getattr(module, "__file__", module.__name__)
    if hasattr(module, "CASES"):
        raise CaseDeclarationError("%s: a CASES table registers nothing; declare each case with "
                                   '@h.case("<name>", timeout=<seconds>) above its function'
                                   % os.path.basename(source))
    found = []
    names = set()
    for value in vars(module).values():
        declared = getattr(value, "e2e_case", None)
        if not isinstance(declared, Case) or value.__module__ != module.__name__:
            continue
        if declared.name in names:
            raise CaseDeclarationError("%s: the case name %s is declared twice"
                                       % (_where(value), declared.name))
        names.add(declared.name)
        found.append(declared)
    if not found:
        raise CaseDeclarationError("%s declares no case" % os.path.basename(source))
    return found

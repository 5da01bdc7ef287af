"""Lists the cases that case files declare (@h.case), for CMake at configure
time: one line a case, "<file> <name> <timeout> <processors> <time limit>",
the files in the order given and each file's cases in its order.

Usage: list_cases.py test_a.py test_b.py ... (files of this folder)

A case declared wrongly (no timeout, a bad name, a name used twice, a file
that cannot be imported), or a case file that imports a module of this
folder other than the harness, ends it with status 1 and a message on
standard error that names the file and line."""

import contextlib
import importlib
import os
import sys
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness.declaration as declaration  # noqa: E402
import harness.imports as imports  # noqa: E402


def _problem(file_name, error):
    """One line that says where importing the case file failed and why."""
    if isinstance(error, declaration.CaseDeclarationError):
        return str(error)
    if isinstance(error, SyntaxError) and error.filename:
        return "%s:%s: %s" % (os.path.basename(error.filename), error.lineno, error.msg)
    in_case_files = [f for f in traceback.extract_tb(error.__traceback__)
                     if os.path.dirname(os.path.abspath(f.filename)) == HERE]
    where = ("%s:%d" % (os.path.basename(in_case_files[-1].filename), in_case_files[-1].lineno)
             if in_case_files else file_name)
    return "%s: %s: %s" % (where, type(error).__name__, error)


def main(file_names):
    problems = []
    lines = []
    declared_in = {}
    for file_name in file_names:
        stem, extension = os.path.splitext(file_name)
        if extension != ".py" or os.path.dirname(file_name) or not os.path.isfile(
                os.path.join(HERE, file_name)):
            problems.append("%s: not a case file of %s" % (file_name, HERE))
            continue
        # Checked before the file is imported, which would import the
        # other module too.
        foreign = imports.foreign_imports(os.path.join(HERE, file_name))
        if foreign:
            problems.extend(foreign)
            continue
        try:
            # Whatever a case file prints while it is imported is no line
            # of the list.
            with contextlib.redirect_stdout(sys.stderr):
                cases = declaration.cases_of(importlib.import_module(stem))
        except Exception as e:  # noqa: B902 - every fault of a case file is reported
            # A file that imports a broken one fails the same way: say it once.
            problem = _problem(file_name, e)
            if problem not in problems:
                problems.append(problem)
            continue
        for case in cases:
            if case.name in declared_in:
                problems.append("%s: the case name %s is declared in %s too"
                                % (file_name, case.name, declared_in[case.name]))
            declared_in[case.name] = file_name
            lines.append("%s %s %d %d %d" % (file_name, case.name, case.timeout, case.processors,
                                             case.time_limit()))
    if problems:
        sys.stderr.write("".join("  %s\n" % p for p in problems))
        return 1
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

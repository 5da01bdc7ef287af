"""What a case file may import: the harness and the standard library, no
other module of its folder. A helper that several case files use lives in
the harness, so that a case file never runs another case file (or a helper
module beside them) as a side effect of its imports. list_cases.py checks
every case file at configure time."""

import ast
import os

HARNESS = "harness"


def folder_modules(folder):
    """The names under which the modules and packages of `folder` are
    imported when the folder is first on the path."""
    names = set()
    for entry in os.listdir(folder):
        stem, extension = os.path.splitext(entry)
        if extension == ".py" and stem.isidentifier():
            names.add(stem)
        elif os.path.isdir(os.path.join(folder, entry)) and entry.isidentifier():
            names.add(entry)
    return names


def _imported(node):
    """The module names that an import statement names."""
    if isinstance(node, ast.Import):
        return [alias.name for alias in node.names]
    if isinstance(node, ast.ImportFrom):
        return ["." * node.level + (node.module or "")]
    return []


def foreign_imports(path, source=None):
    """One message ("<file>:<line>: ...") for every import in the case file
    at `path` of a module of its folder other than the harness, wherever in
    the file the import stands. `source` is the file's text (read from
    `path` when None)."""
    folder = os.path.dirname(os.path.abspath(path))
    name = os.path.basename(path)
    foreign = folder_modules(folder) - {HARNESS}
    if source is None:
        with open(path, encoding="utf-8") as f:
            source = f.read()
    problems = []
    for node in ast.walk(ast.parse(source, name)):
        for module in _imported(node):
            if module.startswith(".") or module.split(".")[0] in foreign:
                problems.append(
                    "%s:%d: imports %s, a module of %s other than the harness; a case file "
                    "imports the harness (import harness as h) and the standard library only, "
                    "and a helper that several case files use belongs in harness/"
                    % (name, node.lineno, module, folder))
    return problems

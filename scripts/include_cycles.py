#!/usr/bin/python3
"""Finds the project's files that include each other around a circle.

Usage: scripts/include_cycles.py FILE...   (paths from the source root)

A header and the source beside it (foo.h, foo.cpp) form one unit "foo": the
unit includes whatever either file includes. A quoted include is looked up
as the compiler does: next to the including file first, then in the include
roots (the source root, where "<part>/<name>.h" names a part's header, and
tests/, the root of the tests' "support/<name>.h"). Includes that name no
file of the list (generated or outside headers) are left out.

Prints the circles of units with the include lines that close them (for
each knot of units that reach each other, circles enough to name every unit
of it), and exits with 1 when there is one; 0 when no unit reaches itself.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROOTS = ("", "tests")


def unit_of(path):
    stem, extension = os.path.splitext(path)
    return stem if extension in (".h", ".cpp") else path


def resolve(name, including, files):
    for folder in (os.path.dirname(including),) + ROOTS:
        candidate = os.path.normpath(os.path.join(folder, name))
        if candidate in files:
            return candidate
    return None


def read_includes(files):
    """The edges between units: {unit: {included unit: [(file, line, header)]}}."""
    edges = {}
    for path in sorted(files):
        unit = unit_of(path)
        edges.setdefault(unit, {})
        with open(path, encoding="utf-8") as source:
            for number, line in enumerate(source, start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = resolve(match.group(1), path, files)
                if header is None or unit_of(header) == unit:
                    continue
                edges[unit].setdefault(unit_of(header), []).append((path, number, header))
    return edges


def strongly_connected(edges):
    """Tarjan's components of the unit graph, each as a sorted list of units."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    components = []

    def visit(start):
        # Iterative depth-first search: (unit, iterator over its successors).
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        work = [(start, iter(sorted(edges.get(start, {}))))]
        while work:
            unit, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = len(index)
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges.get(successor, {})))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[unit] = min(low[unit], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[unit])
            if low[unit] == index[unit]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == unit:
                        break
                components.append(sorted(component))

    for unit in sorted(edges):
        if unit not in index:
            visit(unit)
    return components


def circle_through(first, members, edges):
    """A shortest circle from first back to first inside one component."""
    paths = {first: [first]}
    frontier = [first]
    while frontier:
        following = []
        for unit in frontier:
            for successor in sorted(edges.get(unit, {})):
                if successor not in members:
                    continue
                if successor == first:
                    return paths[unit] + [first]
                if successor not in paths:
                    paths[successor] = paths[unit] + [successor]
                    following.append(successor)
        frontier = following
    return [first]


def main(arguments):
    files = {os.path.normpath(path) for path in arguments}
    edges = read_includes(files)
    circles = [c for c in strongly_connected(edges) if len(c) > 1]
    for members in circles:
        # One shortest circle through each unit that no circle printed so
        # far passes, so that every unit of the knot is named.
        shown = set()
        for first in members:
            if first in shown:
                continue
            circle = circle_through(first, set(members), edges)
            shown.update(circle)
            print("  " + " -> ".join(circle))
            for unit, successor in zip(circle, circle[1:]):
                for path, number, header in edges[unit][successor]:
                    print(f"    {path}:{number} includes {header}")
    return 1 if circles else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

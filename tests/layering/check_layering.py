#!/usr/bin/env python3
"""Holds every #include of the product code against the table of allowed folder-to-folder
includes (layers.txt, format in tests/README.md).

Each product file belongs to the unit whose folder is the longest prefix of its path. An
include is resolved as the compiler would find a project file: relative to the including
file, else by its path below any project folder (every engine folder is on the include path,
so "CCNode.h" and "platform/CCGL.h" are both found). Includes that name no project file
(system and library headers, generated headers) are not edges.

Usage: check_layering.py <source root> [<table>]      exit 1 on any edge the table does not allow
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inl", ".pkg")
INCLUDE = re.compile(r'^\s*(?:\$\s*)?#\s*include\s*[<"]([^">]+)[">]')


class Table:
    def __init__(self, path):
        self.path = path
        self.rules = {}    # unit -> list of (target, allowed?, line number)
        self.product = []  # top folders holding product code
        self.private = set()  # units only an entry naming them exactly may include
        self.errors = []
        with open(path) as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].split()
                if not line:
                    continue
                if line[0] == "product":
                    self.product += line[1:]
                    continue
                if line[0] == "private":
                    self.private.update(u.rstrip("/") for u in line[1:])
                    continue
                unit, targets = line[0].rstrip("/"), line[1:]
                rules = self.rules.setdefault(unit, [])
                for t in targets:
                    allowed = not t.startswith("!")
                    rules.append((t.lstrip("!").rstrip("/"), allowed, number))
        if not self.product:
            self.errors.append(f"{path}: no 'product' line names the folders to check")

    def unit_of(self, rel):
        best = None
        for unit in self.rules:
            if (rel == unit or rel.startswith(unit + "/")) and (best is None or len(unit) > len(best)):
                best = unit
        return best

    def verdict(self, unit, target):
        """(allowed, line) of the most specific rule of `unit` that matches `target`."""
        if unit == target:
            return True, None
        best = None
        for t, allowed, number in self.rules[unit]:
            if target in self.private and target != t and allowed:
                continue  # a private unit is not covered by an entry naming a folder above it
            if target == t or target.startswith(t + "/"):
                if best is None or len(t) > len(best[0]):
                    best = (t, allowed, number)
        return (best[1], best[2]) if best else (False, None)


def product_files(root, folders):
    files = []
    for folder in folders:
        for d, subdirs, names in os.walk(os.path.join(root, folder)):
            subdirs[:] = sorted(s for s in subdirs if not s.startswith("build"))
            for n in sorted(names):
                if n.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(d, n), root))
    return files


def resolver(files):
    by_suffix = {}
    for f in files:
        parts = f.split("/")
        for i in range(len(parts)):
            by_suffix.setdefault("/".join(parts[i:]), []).append(f)
    known = set(files)

    def resolve(including, name, unit_of):
        near = os.path.normpath(os.path.join(os.path.dirname(including), name))
        if near in known:
            return near, None
        found = by_suffix.get(os.path.normpath(name), [])
        if len(found) > 1:
            same = [f for f in found if unit_of(f) == unit_of(including)]
            found = same if len(same) == 1 else found
        if len(found) > 1:
            return None, "ambiguous: " + ", ".join(found)
        return (found[0], None) if found else (None, None)

    return resolve


def check(root, table_path):
    table = Table(table_path)
    faults = list(table.errors)
    files = product_files(root, table.product)
    resolve = resolver(files)
    used = set()
    edges = 0
    for f in files:
        unit = table.unit_of(f)
        if unit is None:
            faults.append(f"{f}: in no unit of {table.path} (add its folder)")
            continue
        with open(os.path.join(root, f), errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target, why = resolve(f, m.group(1), table.unit_of)
                if why:
                    faults.append(f"{f}:{number}: #include \"{m.group(1)}\" is {why}")
                if not target:
                    continue
                target_unit = table.unit_of(target)
                if target_unit is None:
                    continue
                edges += 1
                allowed, rule = table.verdict(unit, target_unit)
                if rule:
                    used.add(rule)
                if not allowed:
                    faults.append(f"{f}:{number}: includes {target}: {unit} may not include {target_unit}")
    for f in faults:
        print(f)
    tolerated = [n for u in table.rules.values() for (_, allowed, n) in u if allowed]
    stale = sorted(set(n for n in tolerated if n not in used and is_tolerated(table_path, n)))
    for n in stale:
        print(f"note: {table.path}:{n} allows an edge no include uses any more; delete it")
    print(f"{len(files)} files, {edges} includes between units checked, {len(faults)} not allowed")
    return 1 if faults else 0


def is_tolerated(path, number):
    """A line marked "tolerated" in its comment: an edge kept only until the code changes."""
    with open(path) as f:
        for n, line in enumerate(f, 1):
            if n == number:
                return "tolerated" in line.split("#", 1)[-1] if "#" in line else False
    return False


if __name__ == "__main__":
    root = sys.argv[1]
    table_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "layers.txt")
    sys.exit(check(root, table_path))

#!/usr/bin/env python3
"""Holds every #include of the C++ sources to the layer arrows drawn in docs/architecture.md.

    python3 scripts/layers.py [ROOT]        (scripts/layers.sh runs it on this checkout)

The arrows are the ```layers blocks of the document, one line each:

    sawlevel  -> economy          # why, if a reason helps
    platform/scene/World.cpp -> platform/physics    # why (a reason is required here)

The left side is a layer: a folder, to which every file under it belongs unless a longer
layer names it. A file belongs to the longest layer that holds it and may include its own
layer and every layer its arrows reach, directly or through other layers. On the right, a
name that is no layer itself stands for every layer under it ("platform" for all its rooms).
A left side that names a file is an exception: that file alone may include more, and the
exception must still be needed. The arrows may form no cycle.

Fails (exit 1) naming the file, the line, the include and the arrow it draws; also on a
broken block, a source file in no layer and an exception no include needs any longer.
"""

import os
import re
import subprocess
import sys

DOC = "docs/architecture.md"
SOURCE_EXTENSIONS = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".inl", ".ipp")
# Where an include is looked for (a quoted one first in the including file's own folder):
# the include folders the build gives, each library's headers as from the root, and tests/ to the tests.
INCLUDE_ROOTS = ("", "tests")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ARROW = re.compile(r"^(\S+)\s*->\s*(.*)$")


class CannotCheck(Exception):
    """A table, or a tree, the check cannot work from."""


def read_table(root):
    """Returns (arrows of each layer, exceptions of each file), from the document's blocks."""
    path = os.path.join(root, DOC)
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        raise CannotCheck(f"{DOC}: cannot read it ({e.strerror})")
    arrows, exceptions, seen = {}, {}, {}
    in_block = found = False
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if not in_block:
            if stripped == "```layers":
                in_block = found = True
            continue
        if stripped.startswith("```"):
            in_block = False
            continue
        text, _, reason = stripped.partition("#")
        text = text.strip()
        if not text:
            continue
        m = ARROW.match(text)
        if not m:
            raise CannotCheck(f"{DOC}:{number}: expected 'layer -> layer, layer', got '{text}'")
        left = os.path.normpath(m.group(1))
        targets = [os.path.normpath(t.strip()) for t in m.group(2).split(",") if t.strip()]
        if left in seen:
            raise CannotCheck(f"{DOC}:{number}: '{left}' has its arrows already on line {seen[left]}")
        seen[left] = number
        if os.path.isfile(os.path.join(root, left)):
            if not reason.strip():
                raise CannotCheck(f"{DOC}:{number}: the exception for {left} gives no reason (after '#')")
            exceptions[left] = (targets, number)
        elif os.path.isdir(os.path.join(root, left)):
            arrows[left] = (targets, number)
        else:
            raise CannotCheck(f"{DOC}:{number}: '{left}' is neither a folder nor a file")
    if in_block:
        raise CannotCheck(f"{DOC}: a ```layers block is not closed")
    if not found:
        raise CannotCheck(f"{DOC}: holds no ```layers block")
    return arrows, exceptions


def layer_of(path, layers):
    best = None
    for layer in layers:
        if (path == layer or path.startswith(layer + "/")) and (best is None or len(layer) > len(best)):
            best = layer
    return best


def covered(name, layers, number):
    """The layers a name on the right of an arrow stands for."""
    if name in layers:
        return {name}
    under = {layer for layer in layers if layer.startswith(name + "/")}
    if not under:
        raise CannotCheck(f"{DOC}:{number}: '{name}' names no layer")
    return under


def reaches(arrows):
    """For each layer, every layer it may include, and a cycle check on the way."""
    layers = set(arrows)
    direct = {}
    for layer, (targets, number) in arrows.items():
        direct[layer] = set().union(*(covered(t, layers, number) for t in targets)) - {layer}
    reach, state = {}, {}

    def visit(layer, path):
        if state.get(layer) == "done":
            return reach[layer]
        if state.get(layer) == "open":
            cycle = path[path.index(layer):] + [layer]
            raise CannotCheck(f"{DOC}: the arrows run in a circle: {' -> '.join(cycle)}")
        state[layer] = "open"
        found = set()
        for target in sorted(direct[layer]):
            found |= {target} | visit(target, path + [target])
        state[layer], reach[layer] = "done", found
        return found

    for layer in sorted(layers):
        visit(layer, [layer])
    return reach


def source_files(root):
    """What git holds or would add (what it ignores, such as the build folders, is left out)."""
    listed = subprocess.run(
        ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard", "-z"],
        capture_output=True,
        text=True,
    )
    if listed.returncode != 0:
        raise CannotCheck(f"{root}: not a git checkout ({listed.stderr.strip()})")
    listed = listed.stdout.split("\0")
    return sorted(p for p in listed if p.endswith(SOURCE_EXTENSIONS) and os.path.isfile(os.path.join(root, p)))


def resolve(root, including, kind, name):
    """The repository file an include names, or None for one from outside (a system header)."""
    folders = ([os.path.dirname(including)] if kind == '"' else []) + list(INCLUDE_ROOTS)
    for folder in folders:
        candidate = os.path.normpath(os.path.join(folder, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root):
    arrows, exceptions = read_table(root)
    reach = reaches(arrows)
    layers = set(arrows)
    # For each exception, the layers it opens, each with the name on the right that opens it.
    granted = {}
    for path, (targets, number) in exceptions.items():
        for t in targets:
            for layer in covered(t, layers, number):
                for opened in {layer} | reach[layer]:
                    granted.setdefault(path, {}).setdefault(opened, t)
    needed = set()
    faults = []
    for path in source_files(root):
        own = layer_of(path, layers)
        if own is None:
            faults.append(f"{path}: in no layer of {DOC}; give its folder arrows there")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.group(1), m.group(2)
                shown = f"#include {kind}{name}{'>' if kind == '<' else kind}"
                target = resolve(root, path, kind, name)
                if target is None:
                    continue
                theirs = layer_of(target, layers)
                if theirs is None:
                    faults.append(f"{path}:{number}: {shown} reaches {target}, which is in no layer of {DOC}")
                    continue
                if theirs == own or theirs in reach[own]:
                    continue
                if theirs in granted.get(path, {}):
                    needed.add((path, granted[path][theirs]))
                    continue
                if own in reach[theirs]:
                    why = f"a back-arrow: {theirs} builds on {own}"
                else:
                    allowed = ", ".join(arrows[own][0]) or "nothing"
                    why = f"which {DOC} does not draw ({own} builds on {allowed})"
                faults.append(f"{path}:{number}: {shown} draws {own} -> {theirs}, {why}")
    for path, (targets, number) in sorted(exceptions.items()):
        for t in targets:
            if (path, t) not in needed:
                faults.append(f"{DOC}:{number}: the exception {path} -> {t} is no longer needed; drop it")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    try:
        faults = check(root)
    except CannotCheck as e:
        print(f"layers: {e}", file=sys.stderr)
        return 1
    for fault in faults:
        print(f"layers: {fault}", file=sys.stderr)
    if faults:
        return 1
    print(f"layers: every include follows the arrows of {DOC}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Names that two test files of one folder both define.

The test files of a folder link into one executable (cmake/QuorvaneTargets.cmake, qrv_tests). A
class or inline function that two of them define with external linkage is one entity to the
linker: it keeps one of the two definitions for both files, silently. What a file keeps to itself
belongs in an anonymous namespace; what must have a name of its own outside one (a class that
scripts see by its native name) needs a name no other file of the folder uses.

The check reads the test files as text: it finds the classes, structs, unions, enums and functions
defined outside any anonymous namespace and prints, for each name defined in more than one file of
a folder, "file:line: what" for every definition; the exit status is 1 when there is one.
"""

import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TESTS = ROOT / "tests"


def blank(text):
    """Comments, literals and preprocessor lines as blanks, lines kept where they were."""
    out, i, n = [], 0, len(text)

    def skip(to):
        out.append(re.sub(r"[^\n]", " ", text[i:to]))
        return to

    while i < n:
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = skip(n if end < 0 else end)
        elif text.startswith("/*", i):
            i = skip(text.find("*/", i + 2) + 2)
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_at = text.find("(", i)
            delimiter = ")" + text[i + 2 : open_at] + '"'
            i = skip(text.find(delimiter, open_at) + len(delimiter))
        elif text[i] in "\"'" and not (text[i] == "'" and i > 0 and text[i - 1].isalnum()):
            end = i + 1
            while text[end] != text[i]:
                end += 2 if text[end] == "\\" else 1
            i = skip(end + 1)
        elif text[i] == "#" and (i == 0 or text[i - 1] == "\n"):
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0 or text[end - 1] != "\\":
                    break
                end += 1
            i = skip(n if end < 0 else end)
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


TYPE = re.compile(r"(?:template\s*<.*>\s*)?\b(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(\w+(?:\s*<.*>)?)")
FUNCTION = re.compile(r"([\w:~]+|operator\s*[^\s(]+)\s*\((.*)\)[\w\s&]*$", re.S)
IGNORED = re.compile(r"\s*(TEST\w*|INSTANTIATE_TEST_SUITE_P|TYPED_TEST_SUITE\w*|REGISTER_TYPED_TEST_SUITE_P)\b")


def parameter_types(parameters):
    """The parameter list without the parameters' names: they do not make a function another."""
    types = []
    for parameter in (p.strip() for p in parameters.split(",")):
        parameter = parameter.split("=")[0].strip()
        types.append(re.sub(r"(?<=[\w&*>\s])\s*\b\w+$", "", parameter) if " " in parameter else parameter)
    return ",".join("".join(t.split()) for t in types)


def definitions(path):
    """(name, line) of what the file defines outside anonymous namespaces."""
    text = blank(path.read_text())
    found = []
    # one entry per open brace: the named namespace it opens, "" for an anonymous one, None else
    scopes = []
    start = 0
    # braces and semicolons inside parentheses (lambdas, lists in macro arguments) end nothing
    depth = 0
    for i, c in enumerate(text):
        depth += {"(": 1, ")": -1}.get(c, 0)
        if c not in "{};" or depth:
            continue
        statement = text[start:i]
        start = i + 1
        if c == "}":
            if scopes:
                scopes.pop()
            continue
        at_namespace_scope = all(scope for scope in scopes)
        namespace = re.search(r"\bnamespace\s*([\w:]*)\s*$", statement)
        if c == "{" and (namespace or re.search(r"\bextern\s*$", statement)):
            scopes.append(namespace.group(1) if namespace else "extern")
            continue
        if c == "{":
            scopes.append(None)
        if c != "{" or not at_namespace_scope or IGNORED.match(statement):
            continue
        prefix = "".join(scope + "::" for scope in scopes[:-1] if scope != "extern")
        line = text.count("\n", 0, i - len(statement.lstrip())) + 1
        words = " ".join(re.sub(r"\[\[.*?\]\]", "", statement).split())
        kind = TYPE.match(words)
        function = FUNCTION.search(words)
        if kind:
            found.append((prefix + "".join(kind.group(1).split()), line))
        elif function and "=" not in words.split("(")[0]:
            found.append((prefix + function.group(1) + "(" + parameter_types(function.group(2)) + ")", line))
    return found


def main():
    faults = 0
    for folder in sorted({path.parent for path in TESTS.rglob("*Test.cpp")}):
        defined = collections.defaultdict(list)
        for path in sorted(folder.glob("*Test.cpp")):
            for name, line in definitions(path):
                defined[name].append((path, line))
        for name, places in sorted(defined.items()):
            if len({path for path, _ in places}) < 2:
                continue
            faults += 1
            for path, line in places:
                print(f"{path.relative_to(ROOT)}:{line}: '{name}' is defined by another test file of the folder "
                      "as well, and its files link into one program: an anonymous namespace, or another name")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

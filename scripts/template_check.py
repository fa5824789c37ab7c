#!/usr/bin/env python3
"""Quick look, while writing, at what the validator test checks about written messages: every
number and quoted word of a row's gist appears in its message, and no message is the gist itself.
The test (template_catalog_validator_test) is the authority; this only saves a build.

Usage: template_check.py resources/templates/<id>.json
"""
import json
import re
import sys


def tokens(gist):
    out = re.findall(r"\d+(?:[.,]\d+)*", gist)
    out += re.findall(r'"([^"]+)"', gist)
    return out


def letters(text):
    return "".join(c.lower() for c in text if c.isalnum())


def walk(node):
    yield node
    for child in node.get("children", []):
        yield from walk(child)


def main():
    doc = json.load(open(sys.argv[1], encoding="utf-8"))
    problems = 0
    for top in doc["channels"]:
        for node in walk(top):
            for row in node.get("rows", []):
                if "gist" not in row:
                    continue
                text, gist = row["text"], row["gist"]
                if letters(text) == letters(gist):
                    print(row["id"], "is the gist itself")
                    problems += 1
                for token in tokens(gist):
                    if token not in text:
                        print(row["id"], "misses", repr(token), "|", text)
                        problems += 1
    print(problems, "problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

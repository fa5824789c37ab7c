#!/usr/bin/env python3
"""Carries what the extractor read besides the gist (reactions, role arguments) from a scene's
skeleton into its extra.json, keeping the hand-written exact rows already there.

Usage: template_extras.py TEMPLATE SCENE [ROLE=ARGUMENT ...]
The ROLE=ARGUMENT pairs give the role argument every person row of that cast role passes, for
scenes whose description states it per member rather than per row.
"""
import json
import os
import sys


def main():
    template, scene = sys.argv[1:3]
    per_member = dict(a.split("=", 1) for a in sys.argv[3:])
    src = os.path.join(os.path.dirname(__file__), "template_sources", template)
    skeleton = json.load(open(os.path.join(src, scene + ".skeleton.json"), encoding="utf-8"))
    path = os.path.join(src, scene + ".extra.json")
    extra = json.load(open(path, encoding="utf-8")) if os.path.exists(path) else {}
    reactions, roles = {}, {}
    for row in skeleton:
        key = row.get("key", "%03d" % row["n"])
        if "reaction" in row:
            emoji, who = row["reaction"]
            reactions[key] = [[emoji, who]]
        if "role" in row:
            roles[key] = row["role"]
        elif "kind" not in row and row["speaker"] in per_member:
            roles[key] = per_member[row["speaker"]]
    extra.setdefault("fixed", {})
    if roles:
        extra["roles"] = roles
    if reactions:
        extra["reactions"] = reactions
    with open(path, "w", encoding="utf-8") as f:
        json.dump(extra, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()

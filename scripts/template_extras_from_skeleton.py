#!/usr/bin/env python3
"""Copies what a skeleton's extras cells say about role arguments and reactions into the scene's
extras file (scripts/template_sources/<template>/<scene>.extra.json), keeping everything else the
file holds. Understood forms:

  role argument "Staff engineer"
  reactions: "👏" by "{Legal & compliance:first}, {Product manager:first}"   (also 'emoji "👏" by',
      'emoji "👍" with reactors "..."')
  a row's "reaction" entry, as template_extract.py's keyed shape writes it

Usage: template_extras_from_skeleton.py TEMPLATE SCENE [SCENE...]
"""
import json
import os
import re
import sys


def main():
    template, scenes = sys.argv[1], sys.argv[2:]
    src = os.path.join(os.path.dirname(__file__), "template_sources", template)
    for scene in scenes:
        skeleton = json.load(open(os.path.join(src, scene + ".skeleton.json"), encoding="utf-8"))
        path = os.path.join(src, scene + ".extra.json")
        extra = json.load(open(path, encoding="utf-8")) if os.path.exists(path) else {}
        roles, reactions = extra.setdefault("roles", {}), extra.setdefault("reactions", {})
        for row in skeleton:
            key = row.get("key", "%03d" % row["n"])
            cell = row.get("extras", "")
            role = re.search(r'role argument "([^"]+)"', cell)
            if role:
                roles[key] = role.group(1)
            if "reaction" in row:
                reactions[key] = [row["reaction"]]
            listed = re.search(r'reactions?: (?:emoji )?"([^"]+)" (?:by|with reactors) "([^"]+)"', cell)
            if listed:
                reactions[key] = [[listed.group(1), re.findall(r"\{([^}:]+):first\}", listed.group(2))]]
        if not roles:
            del extra["roles"]
        if not reactions:
            del extra["reactions"]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(extra, f, ensure_ascii=False, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()

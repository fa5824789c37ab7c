#!/usr/bin/env python3
"""Extracts rows of the seven-cell table shape with quoted ids into a skeleton (see
template_extract.py):

  keyed  "| "pro/feat-004" | 179 | "11:20" | person | Founding engineer | role argument "Staff engineer" | gist |"
         (whole id, day, time, builder, speaker, extras, gist)

The speaker is a cast role, an agent name (quoted or not), "Coordinator", or '-' for a row without
one. Extras may hold the worked-for text, a role argument and a reaction
('reaction "🔥" from Support lead, Product manager'); the role argument goes to the extras file.

Usage: template_extract_keyed.py SOURCE.md FIRST-LAST[,FIRST-LAST...] PREFIX > skeleton.json
"""
import json
import re
import sys

from template_extract import clean_gist

AGENTS = {"Web", "Design", "Support Review Agent", "Digest Agent", "Universal Search Agent"}


def keyed(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 7 or not cells[0].startswith('"' + prefix + "-"):
            continue
        rid = cells[0].strip('"')
        key = rid[len(prefix) + 1:]
        builder, speaker, extras = cells[3], cells[4].strip('"'), cells[5]
        if speaker in ("-", "—", ""):
            speaker = "none"
        elif speaker == "Coordinator":
            pass
        elif speaker in AGENTS or speaker.endswith(" Agent"):
            speaker = '"%s"' % speaker
        row = {"n": int(re.match(r"\d+", key).group(0)), "id": rid, "day": int(cells[1]),
               "at": cells[2].strip('"'), "speaker": speaker, "gist": clean_gist(cells[6])}
        if not re.fullmatch(r"\d+", key):
            row["key"] = key
        if builder not in ("person", "agent"):
            row["kind"] = builder
        worked = re.search(r'"(Worked for [^"]+)"', extras)
        if worked:
            row["worked"] = worked.group(1)
        reaction = re.search(r'reaction "([^"]+)" from (.+)$', extras)
        if reaction:
            row["reaction"] = [reaction.group(1), [w.strip() for w in reaction.group(2).split(",")]]
        if extras not in ("", "-"):
            row["extras"] = extras
        rows.append(row)
    return rows


def main():
    path, ranges, prefix = sys.argv[1:4]
    with open(path, encoding="utf-8") as f:
        text = f.read().split("\n")
    lines = []
    for span in ranges.split(","):
        first, last = span.split("-")
        lines += text[int(first) - 1:int(last)]
    json.dump(keyed(lines, prefix), sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()

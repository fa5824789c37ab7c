#!/usr/bin/env python3
"""Extracts rows of the eight-cell table shape into a skeleton (see template_extract.py):

  placed  "| 8 | ai/ah-004 | agent | 178 | 10:16 | "{coordinator}" | gist | worked "Worked for 12 seconds" |"
          (place, whole id, builder, day, time, author, gist, extras)

Authors read 'cast "ROLE"' for a person, '"{coordinator}"' for the coordinator, '"NAME"' for any
other agent, and '-' for a row without one.

Usage: template_extract_placed.py SOURCE.md FIRST-LAST[,FIRST-LAST...] PREFIX > skeleton.json
"""
import json
import re
import sys

from template_extract import clean_gist


def placed(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 8 or not cells[1].startswith(prefix + "-"):
            continue
        key = cells[1][len(prefix) + 1:]
        builder, author, extras = cells[2], cells[5], cells[7]
        if author in ("-", "—", ""):
            speaker = "none"
        elif author.startswith("cast "):
            speaker = author[5:].strip('"')
        elif "{coordinator}" in author:
            speaker = "Coordinator"
        else:
            speaker = '"%s"' % author.strip('"')
        row = {"n": int(re.match(r"\d+", key).group(0)), "id": cells[1], "day": int(cells[3]),
               "at": cells[4], "speaker": speaker, "gist": clean_gist(cells[6]),
               "place": int(cells[0])}
        if not re.fullmatch(r"\d+", key):
            row["key"] = key
        if builder not in ("person", "agent"):
            row["kind"] = builder
        worked = re.search(r'"(Worked for [^"]+)"', extras)
        if worked:
            row["worked"] = worked.group(1)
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
    json.dump(placed(lines, prefix), sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()

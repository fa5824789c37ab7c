#!/usr/bin/env python3
"""Skeletons from two further row-table shapes of the scene descriptions.

  table  "| 002 | 178 | 8:19 | cast: Lifecycle marketing | text | - | gist |" (number, day, time,
         author, kind, extras or worked label, content); authors read "cast: ROLE",
         "agent: NAME", "agent: coordinator" or "none"
  dotted "- 007 · day 178 · 10:08 · coordinator · gist "Worked for 14 seconds"" with the speaker
         as a role ("the Design lead", "Marketing ops member"), a quoted agent name, "coordinator"
         or "no author"; the kind is read from the gist's opening word
  plain  "| 002 | 180 | 8:11 | cast: ROLE | text | gist |" (number, day, time, author, kind, content)

Usage: template_extract_tables.py SOURCE.md FIRST-LAST[,FIRST-LAST...] SHAPE PREFIX > skeleton.json
Reactions noted in a row's extras or gist are kept in "note" for the writer's extra file.
"""
import json
import re
import sys

KINDS = {"text": None, "event": "event", "packet": "packet", "table": "table", "card": "card",
         "task": "task", "authorization": "authorization", "source card": "card",
         "task chip": "task", "structured packet": "packet", "authorization request": "authorization"}


def author_label(raw):
    raw = raw.strip()
    if raw in ("none", "-", "—", "", "no author") or raw.startswith("event"):
        return "none"
    if raw.startswith("cast:"):
        return raw[5:].strip().strip('"')
    if raw.startswith("agent:"):
        name = raw[6:].strip().strip('"')
        return "Coordinator" if name == "coordinator" else '"%s"' % name
    if raw.lower() in ("coordinator", "the coordinator"):
        return "Coordinator"
    if raw.startswith('"'):
        return raw
    if raw.startswith("the "):
        raw = raw[4:]
    if raw.endswith(" member"):
        raw = raw[:-7]
    return raw


WORKED = re.compile(r'"(Worked for [^"]+)"')


def tables(lines, prefix, plain=False):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != (6 if plain else 7) or not re.match(r"^\d{3}$", cells[0]):
            continue
        n = int(cells[0])
        row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": int(cells[1]), "at": cells[2],
               "speaker": author_label(cells[3])}
        kind = KINDS.get(cells[4].lower(), cells[4].lower())
        if kind:
            row["kind"] = kind
        gist = cells[-1]
        extras = "" if plain else cells[5]
        worked = WORKED.search(extras) or re.match(r"^(Worked for .+)$", extras)
        if worked:
            row["worked"] = worked.group(1)
        elif plain and WORKED.search(gist):
            row["worked"] = WORKED.search(gist).group(1)
        if "eaction" in extras or "eaction" in gist:
            row["note"] = extras or gist
        row["gist"] = gist
        rows.append(row)
    return rows


def dotted(lines, prefix):
    rows = []
    for line in lines:
        m = re.match(r"^\s*- (\d{3}) · day (\d+) · (\d{1,2}:\d{2}) · ([^·]+?) · (.*)$", line)
        if not m:
            continue
        n = int(m.group(1))
        speaker = author_label(m.group(4))
        gist = m.group(5).strip()
        row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": int(m.group(2)), "at": m.group(3),
               "speaker": speaker}
        if m.group(4).startswith("event"):
            row["kind"] = "event"
        low = gist.lower()
        for word, kind in (("event", "event"), ("table", "table"), ("structured packet", "packet"),
                           ("packet", "packet"), ("task chip", "task"), ("source card", "card"),
                           ("authorization", "authorization")):
            if low.startswith(word) and (speaker in ("none", "Coordinator") or speaker.startswith('"')):
                if kind in ("event", "task", "card", "authorization") and speaker != "none":
                    continue
                row["kind"] = kind
                break
        if "eaction" in gist:
            row["note"] = gist
        worked = WORKED.search(gist)
        if worked:
            row["worked"] = worked.group(1)
            gist = gist[:worked.start()].rstrip(" ·").strip()
            gist = re.sub(r"\s*(Worked(-| )for( label)?:?)\s*$", "", gist).strip()
        if "eaction" in gist:
            gist = re.sub(r"\s*(One r|R)eactions?:? .*$", "", gist).strip()
        row["gist"] = gist
        rows.append(row)
    return rows


def main():
    path, ranges, shape, prefix = sys.argv[1:5]
    with open(path, encoding="utf-8") as f:
        text = f.read().split("\n")
    lines = []
    for span in ranges.split(","):
        first, last = span.split("-")
        lines += text[int(first) - 1:int(last)]
    if shape == "table":
        rows = tables(lines, prefix)
    elif shape == "plain":
        rows = tables(lines, prefix, plain=True)
    else:
        rows = dotted(lines, prefix)
    for row in rows:
        row["gist"] = re.sub(r"\s*\((?:[^()]*?: )?see Left to the implementer\)", "", row["gist"])
    json.dump(rows, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()

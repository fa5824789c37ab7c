#!/usr/bin/env python3
"""Turns the row tables of a template scene description into a skeleton the writer fills in.

The skeleton holds, per row: id, day, clock time, the speaker label and the gist the message is
written from. Three table shapes are read:

  beats   "| 001–005 | 180: 8:00, 8:14; 179: 10:08 | speakers | 001 gist. 002 gist. |"
  runs    "| 001–003 | 174 (all) | 10:00, 10:08 | A, B, C | A: gist. B: gist. |"
  lines   "- 001 · day 171 · 9:00 · speaker · gist"
  grid    "| dn/hq-002 | 180 | 8:11 | person | "Office manager" | gist | extras |" (the id is whole,
          numbers may skip; the builder and author have columns of their own)
  numbered "| 002 | 180 | 8:11 | "Principal investigator" | text | gist | extras |" (author before
          the kind; a text row is a person's or an agent's after its author)
  indexed "| 7 | re/dl-007 | person | "Transaction coordinator" | 143 | 10:20 | gist | worked | extras |"
          (place, whole id, builder, author, day, time, gist, worked-for label, extras)
  labelled "| 003 | 179 | 17:40 | finance lead | person | worked | reactions | gist |" (authors by a
          label of their cast role, see LABELLED_ROLES; the reactions cell is an emoji and labels)
  kinded  "| `sal/hq-006a` | 178 | 8:20 | agent | Coordinator | "Worked for 1 minute" | gist |" (whole
          ids that may carry a letter after the number; the row's key keeps the letter)
  authored "| 002 | 180 | 8:09 | cast "Franchise owner" | person | gist |" (six cells; an agent
          row's gist ends in '; worked "Worked for ..."')
  roled   "| 045 | 131 | 9:00 | table | coordinator · 1 minute | gist |" (six cells: kind, then the
          author with the worked-for duration after a middle dot; a gist may end in
          "Reaction 📉 from: Founding engineer, Infrastructure")
  coded   "| 005 | 169 | 9:33 | RGA | text | 16 seconds | gist |" (authors by the short labels of
          CODED_LABELS, a fallback role in parentheses; a gist may end in 'Reaction "🎉" by CTO, FE')
  keyed   "| "pro/feat-004" | 179 | "11:20" | person | Founding engineer | role argument "Staff engineer" | gist |"
          (whole quoted id, day, time, builder, speaker, extras, gist; extras may hold the
          worked-for text, a role argument and 'reaction "🔥" from Support lead, Product manager')
  placed  "| 8 | ai/ah-004 | agent | 178 | 10:16 | "{coordinator}" | gist | worked "Worked for 12 seconds" |"
          (place, whole id, builder, day, time, author: 'cast "ROLE"', '"{coordinator}"' or an
          agent's quoted name; gist, extras)

Usage: template_extract.py SOURCE.md FIRST-LAST[,FIRST-LAST...] SHAPE PREFIX > skeleton.json
Speakers of the beats shape that a table gives only per group are left as the group's list; the
writer settles them in the texts file.
"""
import json
import re
import sys

DASH = "[–-]"
# Agents of the keyed shape whose names carry no " Agent".
KEYED_AGENTS = {"Web", "Design", "Support Review Agent", "Digest Agent", "Universal Search Agent"}


def clean_gist(gist):
    """Drops the brief's pointers to figures chosen elsewhere; the message states the figure."""
    return re.sub(r"\s*\((?:[^()]*?: )?see Left to the implementer\)", "", gist)


def parse_day_times(cell):
    """'180: 8:00, 8:14; 179: 10:08' -> [(180,'8:00'), (180,'8:14'), (179,'10:08')]"""
    out = []
    for part in cell.split(";"):
        part = part.strip()
        if not part:
            continue
        day, times = part.split(":", 1)
        for t in times.split(","):
            out.append((int(day.strip()), t.strip()))
    return out


def split_numbered(gist, first, last):
    """'001 a. 002 b.' -> {1: 'a.', 2: 'b.'}"""
    out = {}
    marks = []
    for n in range(first, last + 1):
        m = re.search(r"(?:^|\s)%03d\s" % n, gist)
        marks.append((n, m.start() if m else None, m.end() if m else None))
    for i, (n, s, e) in enumerate(marks):
        if s is None:
            continue
        nxt = [m[1] for m in marks[i + 1:] if m[1] is not None]
        end = nxt[0] if nxt else len(gist)
        out[n] = gist[e:end].strip()
    return out


def beats(lines, prefix):
    rows = []
    for line in lines:
        m = re.match(r"^\| (\d{3})" + DASH + r"(\d{3}) \| ([^|]+) \| ([^|]+) \| (.+) \|\s*$", line)
        if not m:
            continue
        first, last = int(m.group(1)), int(m.group(2))
        stamps = parse_day_times(m.group(3))
        speakers = [s.strip() for s in m.group(4).split(",")]
        gists = split_numbered(m.group(5), first, last)
        for i, n in enumerate(range(first, last + 1)):
            day, at = stamps[i]
            rows.append({"n": n, "id": "%s-%03d" % (prefix, n), "day": day, "at": at,
                         "speakers": speakers, "gist": gists.get(n, "")})
    return rows


LABELS = ["Agent", "Community", "Social media", "Head of growth", "Account executive",
          "Brand & content", "Data science", "Product manager", "Finance & ops", "Design lead",
          "Lifecycle marketing", "Marketing ops", "Event", "Table", "Packet", "Card",
          "Authorization card", "Coordinator"]


def split_beat(gist, count):
    """'A: x. B: y.' -> ['A: x.', 'B: y.'] when the beat names one speaker per row."""
    pattern = r"(?:(?<=^)|(?<=\. )|(?<=\.\) ))(?=(?:%s): )" % "|".join(re.escape(l) for l in LABELS)
    parts = [p.strip() for p in re.split(pattern, gist) if p.strip()]
    return parts if len(parts) == count else None


def runs(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 5 or not re.match(r"^\d{3}" + DASH + r"\d{3}$", cells[0]):
            continue
        first, last = [int(x) for x in re.split(DASH, cells[0])]
        count = last - first + 1
        if cells[1].endswith("(all)"):
            days = [int(cells[1].split()[0])] * count
        else:
            days = [int(d) for d in cells[1].split(",")]
        times = [t.strip() for t in cells[2].split(",")]
        speakers = [s.strip() for s in cells[3].split(",")]
        parts = split_beat(cells[4], count)
        for i, n in enumerate(range(first, last + 1)):
            speaker = speakers[i] if i < len(speakers) else "?"
            kind = re.search(r"\((event|table|packet|card|authorization)\)", speaker)
            speaker = re.sub(r"\s*\(.*\)", "", speaker).strip()
            if speaker in ("—", "-", "none"):
                speaker = "none"
            row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": days[i], "at": times[i],
                   "speaker": speaker}
            if kind:
                row["kind"] = kind.group(1)
            if parts:
                row["gist"] = re.sub(r"^[A-Za-z& ]+: ", "", parts[i])
            else:
                row["gist"] = cells[4] if i == 0 else "(beat %03d)" % first
                row["beat"] = True
            rows.append(row)
    return rows


def speaker_label(raw):
    """'the Data science member' -> 'Data science'; '"Design"' -> the agent's name in quotes;
    'the coordinator' -> 'Coordinator'; 'event, no author' -> 'none'."""
    raw = raw.strip()
    if raw.startswith('"'):
        return raw
    low = raw.lower()
    if low in ("coordinator", "the coordinator"):
        return "Coordinator"
    if low in ("agent",):
        return "Agent"
    if low.startswith(("event", "authorization", "source card", "card", "task")):
        return "none"
    if raw.startswith("the "):
        raw = raw[4:]
    if raw.endswith(" member"):
        raw = raw[:-7]
    return raw


def line_rows(lines, prefix):
    rows = []
    for line in lines:
        m = re.match(r"^- (\d{3}) · day (\d+) · (\d{1,2}:\d{2}) · ([^·]+?) ·\s?(.*)$", line)
        if not m:
            continue
        n = int(m.group(1))
        gist = m.group(5).strip()
        row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": int(m.group(2)),
               "at": m.group(3), "speaker": speaker_label(m.group(4)), "gist": gist}
        worked = re.search(r'"(Worked for [^"]+)"', gist)
        if worked:
            row["worked"] = worked.group(1)
            gist = re.sub(r'\s*(Worked(-| )for: ?)?"Worked for [^"]+"\.?', "", gist).strip()
            row["gist"] = gist
        reaction = re.compile(r'\s*(One r|R)eaction "[^"]+"( \(U\+[0-9A-F]+\))? (from|by) [^.]*\.')
        row["gist"] = reaction.sub("", row["gist"]).strip()
        rows.append(row)
    return rows


def grid_author(raw):
    """'"Office manager"' -> 'Office manager'; '"Recall Agent"' stays quoted (an agent);
    the coordinator's roster name -> 'Coordinator'; 'none' -> 'none'."""
    raw = raw.strip()
    if "coordinatorRosterName" in raw:
        return "Coordinator"
    if raw in ("none", "-", "—", ""):
        return "none"
    name = raw.strip('"')
    return '"%s"' % name if name.endswith(" Agent") else name


def grid(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 7 or not cells[0].startswith(prefix + "-"):
            continue
        n = int(cells[0][len(prefix) + 1:])
        row = {"n": n, "id": cells[0], "day": int(cells[1]), "at": cells[2],
               "speaker": grid_author(cells[4]), "gist": cells[5]}
        if cells[3] not in ("person", "agent"):
            row["kind"] = cells[3]
        worked = re.search(r'"(Worked for [^"]+)"', cells[6])
        if worked:
            row["worked"] = worked.group(1)
        if cells[6]:
            row["extras"] = cells[6]
        rows.append(row)
    return rows


def numbered(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 7 or not re.match(r"^\d{3}$", cells[0]):
            continue
        n = int(cells[0])
        author = cells[3]
        if author.startswith("coordinator"):
            author = "Coordinator"
        else:
            author = grid_author(author)
        row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": int(cells[1]), "at": cells[2],
               "speaker": author, "gist": cells[5]}
        if cells[4] != "text":
            row["kind"] = cells[4]
        worked = re.search(r'"(Worked for [^"]+)"', cells[6])
        if worked:
            row["worked"] = worked.group(1)
        if cells[6] not in ("", "-"):
            row["extras"] = cells[6]
        rows.append(row)
    return rows


def authored(lines, prefix, coordinator="Oriel"):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 6 or not re.match(r"^\d{3}$", cells[0]):
            continue
        n = int(cells[0])
        author = cells[3]
        if author.startswith("cast "):
            speaker = author[5:].strip('"')
        elif author.startswith("agent "):
            name = author[6:].strip('"')
            speaker = "Coordinator" if name == coordinator else '"%s"' % name
        else:
            speaker = "none"
        # Reactions named at the end of a gist belong to the extras, not to the message.
        gist = re.sub(r";\s*reactions?: .*$", "", cells[5]).strip()
        row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": int(cells[1]), "at": cells[2],
               "speaker": speaker}
        if cells[4] not in ("person", "agent"):
            row["kind"] = cells[4]
        worked = re.search(r';?\s*worked "(Worked for [^"]+)"\s*$', gist)
        if worked:
            row["worked"] = worked.group(1)
            gist = gist[:worked.start()].strip()
        row["gist"] = gist
        rows.append(row)
    return rows


def indexed(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 9 or not cells[1].startswith(prefix + "-"):
            continue
        number = re.match(r"\d+", cells[1][len(prefix) + 1:]).group(0)
        builder, author = cells[2], cells[3]
        if author.startswith("coordinator"):
            speaker = "Coordinator"
        elif author in ("-", "—", ""):
            speaker = "none"
        elif builder == "person":
            speaker = author.strip('"')
        else:
            speaker = '"%s"' % author.strip('"')
        row = {"n": int(number), "id": cells[1], "day": int(cells[4]), "at": cells[5],
               "speaker": speaker, "gist": cells[6], "place": int(cells[0])}
        if builder not in ("person", "agent"):
            row["kind"] = builder
        worked = re.search(r'"(Worked for [^"]+)"', cells[7])
        if worked:
            row["worked"] = worked.group(1)
        if cells[8]:
            row["extras"] = cells[8]
        rows.append(row)
    return rows


LABELLED_ROLES = {"CEO": "Cofounder & CEO", "CTO": "Cofounder & CTO", "finance lead": "Finance & ops",
                  "legal lead": "Legal & compliance", "data lead": "Data science",
                  "product head": "Head of product", "growth head": "Head of growth"}


def labelled(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 8 or not re.match(r"^\d{3}$", cells[0]):
            continue
        n = int(cells[0])
        author, builder = cells[3], cells[4]
        if author in ("—", "-", ""):
            speaker = "none"
        elif author in LABELLED_ROLES:
            speaker = LABELLED_ROLES[author]
        else:
            speaker = '"%s"' % author
        row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": int(cells[1]), "at": cells[2],
               "speaker": speaker, "gist": cells[7]}
        if builder not in ("person", "agent"):
            row["kind"] = builder
        if cells[5]:
            row["worked"] = "Worked for " + cells[5]
        if cells[6]:
            emoji, _, who = cells[6].partition(" ")
            row["reaction"] = [emoji, [LABELLED_ROLES[w.strip()] for w in who.split(",")]]
        rows.append(row)
    return rows


def kinded(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 7 or not cells[0].startswith("`" + prefix + "-"):
            continue
        rid = cells[0].strip("`")
        key = rid[len(prefix) + 1:]
        kind, speaker = cells[3], cells[4]
        if speaker in ("—", "-", ""):
            speaker = "none"
        elif speaker.endswith(" Agent") or speaker == "GTM":
            speaker = '"%s"' % speaker
        gist = cells[6]
        reaction = re.search(r"\s*Reactions?: (\S+) by (.+?)\.?$", gist)
        row = {"n": int(re.match(r"\d+", key).group(0)), "key": key, "id": rid,
               "day": int(cells[1]), "at": cells[2], "speaker": speaker}
        if reaction:
            gist = gist[:reaction.start()]
            row["reaction"] = [reaction.group(1),
                               [w.strip() for w in re.split(r",\s*|\s+and\s+", reaction.group(2))]]
        row["gist"] = gist
        if kind not in ("person", "agent"):
            row["kind"] = kind
        worked = re.search(r'"(Worked for [^"]+)"', cells[5])
        if worked:
            row["worked"] = worked.group(1)
        rows.append(row)
    return rows


ROLED_KINDS = {"person", "agent", "packet", "table", "event", "task", "card", "authorization"}


def roled(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 6 or not re.match(r"^\d{3}$", cells[0]) or cells[3] not in ROLED_KINDS:
            continue
        n = int(cells[0])
        kind = cells[3]
        author, _, duration = cells[4].partition(" · ")
        author = author.strip()
        if author in ("—", "-", ""):
            speaker = "none"
        elif author == "coordinator":
            speaker = "Coordinator"
        elif kind == "person":
            speaker = author
        else:
            speaker = '"%s"' % author
        gist = cells[5]
        row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": int(cells[1]), "at": cells[2],
               "speaker": speaker}
        reaction = re.search(r"\s*Reaction (\S+) from: (.+?)\.?$", gist)
        if reaction:
            gist = gist[:reaction.start()]
            row["reaction"] = [reaction.group(1), [w.strip() for w in reaction.group(2).split(",")]]
        row["gist"] = gist.strip()
        if kind not in ("person", "agent"):
            row["kind"] = kind
        if duration.strip():
            row["worked"] = "Worked for " + duration.strip()
        rows.append(row)
    return rows


CODED_LABELS = {"CEO": "Cofounder & CEO", "CTO": "Cofounder & CTO", "FSE": "Full-stack engineer",
                "DS": "Data science", "INF": "Infrastructure", "FIN": "Finance & ops",
                "MOB": "Mobile engineer", "REC": "Recruiting", "LEG": "Legal & compliance",
                "FE": "Founding engineer", "ML": "ML engineer", "OPS": "Operations manager",
                "QE": "Quality engineering", "UXR": "User research", "PEO": "People operations"}
CODED_AGENTS = {"RGA": "Release Gate Agent", "RA": "Recruiting Agent",
                "RAA": "Recruiting Audit Agent", "RIA": "Recruiting Intake Agent",
                "CBA": "Candidate Brief Agent", "COORD": "Coordinator"}
CODED_KINDS = {"structured": "packet", "table": "table", "event": "event", "taskChip": "task",
               "sourceCard": "card", "authorization": "authorization"}


def coded(lines, prefix):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 7 or not re.match(r"^\d{3}$", cells[0]):
            continue
        n = int(cells[0])
        label = cells[3]
        role = re.search(r'\(fallback role "([^"]+)"\)', label)
        label = re.sub(r"\s*\(.*\)", "", label).strip()
        if label in ("—", "-", ""):
            speaker = "none"
        elif label in CODED_LABELS:
            speaker = CODED_LABELS[label]
        elif CODED_AGENTS[label] == "Coordinator":
            speaker = "Coordinator"
        else:
            speaker = '"%s"' % CODED_AGENTS[label]
        gist = cells[6]
        row = {"n": n, "id": "%s-%03d" % (prefix, n), "day": int(cells[1]), "at": cells[2],
               "speaker": speaker}
        if role:
            row["role"] = role.group(1)
        reaction = re.search(r'\s*Reaction "([^"]+)" by (.+?)\.?$', gist)
        if reaction:
            gist = gist[:reaction.start()]
            row["reaction"] = [reaction.group(1),
                               [CODED_LABELS[w.strip()] for w in reaction.group(2).split(",")]]
        row["gist"] = gist.strip()
        if cells[4] != "text":
            row["kind"] = CODED_KINDS[cells[4]]
        if cells[5]:
            row["worked"] = "Worked for " + cells[5]
        rows.append(row)
    return rows


def table_row(row, key, builder, extras, reactions=False):
    """Completes a row of the keyed and placed shapes from its key, builder and extras cell."""
    if not re.fullmatch(r"\d+", key):
        row["key"] = key
    if builder not in ("person", "agent"):
        row["kind"] = builder
    worked = re.search(r'"(Worked for [^"]+)"', extras)
    if worked:
        row["worked"] = worked.group(1)
    reaction = re.search(r'reaction "([^"]+)" from (.+)$', extras) if reactions else None
    if reaction:
        row["reaction"] = [reaction.group(1), [w.strip() for w in reaction.group(2).split(",")]]
    if extras not in ("", "-"):
        row["extras"] = extras
    return row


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
        elif speaker in KEYED_AGENTS or speaker.endswith(" Agent"):
            speaker = '"%s"' % speaker
        row = {"n": int(re.match(r"\d+", key).group(0)), "id": rid, "day": int(cells[1]),
               "at": cells[2].strip('"'), "speaker": speaker, "gist": clean_gist(cells[6])}
        rows.append(table_row(row, key, builder, extras, reactions=True))
    return rows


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
        rows.append(table_row(row, key, builder, extras))
    return rows


def main():
    path, ranges, shape, prefix = sys.argv[1:5]
    with open(path, encoding="utf-8") as f:
        text = f.read().split("\n")
    lines = []
    for span in ranges.split(","):
        first, last = span.split("-")
        lines += text[int(first) - 1:int(last)]
    rows = {"beats": beats, "runs": runs, "lines": line_rows, "grid": grid, "numbered": numbered, "authored": authored, "indexed": indexed, "labelled": labelled, "kinded": kinded, "roled": roled, "coded": coded, "keyed": keyed, "placed": placed}[shape](lines, prefix)
    for row in rows:
        row["gist"] = clean_gist(row["gist"])
    json.dump(rows, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()

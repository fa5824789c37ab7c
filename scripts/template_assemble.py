#!/usr/bin/env python3
"""Builds resources/templates/<template>.json from the sources the writer keeps per template.

scripts/template_sources/<template>/ holds:
  names.json          the template's name table (label -> fictional name)
  tree.json           the channel tree; each node names its scene prefix ("scene") and, where the
                      scene has one agent, its name ("agent")
  <scene>.skeleton.json  rows extracted by template_extract.py (id, day, at, speaker, gist)
  <scene>.texts       "NNN<TAB>message" per text row, written fresh from the gist
  <scene>.extra.json  the exact rows ("fixed": events, packets, tables, cards, tasks,
                      authorizations), worked-for labels, reactions and role arguments, and
                      where the extracted table could not say it, a row's speaker ("speakers")
                      or its own gist ("gists"); "timeRunsBack" lists the rows kept in
                      place although stamped before the row above them

In the texts, "{f:ROLE}" is short for "{first:ROLE}" and "{n:KEY}" for "{name:KEY}"; the file
keeps the long forms, which the application's loader resolves. A scene whose texts are not all
written yet is left out (its channel keeps no rows) and reported.

Usage: template_assemble.py TEMPLATE_ID [ROOT]
"""
import json
import os
import re
import sys

AGENT_LABELS = {
    "Coordinator": "{coordinator}",
    "GTM": "GTM",
    "SEO agent": "SEO & Content Agent",
    "Design agent": "Design",
    "Performance agent": "Performance Marketing Agent",
    "Influencer agent": "Influencer Partnerships Agent",
    "Web agent": "Web",
}


def clean_gist(gist):
    """Drops the brief's pointers to figures chosen elsewhere; the message states the figure."""
    return re.sub(r"\s*\((?:[^()]*?: )?see Left to the implementer\)", "", gist)


def expand(text):
    text = re.sub(r"\{f:([^}]+)\}", r"{first:\1}", text)
    return re.sub(r"\{n:([^}]+)\}", r"{name:\1}", text)


def deep_expand(value):
    if isinstance(value, str):
        return expand(value)
    if isinstance(value, list):
        return [deep_expand(v) for v in value]
    if isinstance(value, dict):
        return {k: deep_expand(v) for k, v in value.items()}
    return value


def load_texts(path):
    texts = {}
    if not os.path.exists(path):
        return texts
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            number, text = line.split("\t", 1)
            texts[number] = text
    return texts


def speaker_of(label, scene_agent):
    if label in AGENT_LABELS:
        return "agent", AGENT_LABELS[label]
    if label in ("Agent", "agent") and scene_agent:
        return "agent", scene_agent
    if label.startswith('"') and label.endswith('"'):
        return "agent", label.strip('"')
    return "person", "{cast:%s}" % label


def build_scene(src, node, problems):
    if "scene" not in node:
        return []  # a node that only groups others, or waits for content
    scene = node["scene"]
    skeleton_path = os.path.join(src, scene + ".skeleton.json")
    if not os.path.exists(skeleton_path):
        problems.append("%s: no skeleton" % scene)
        return []
    skeleton = json.load(open(skeleton_path, encoding="utf-8"))
    texts = load_texts(os.path.join(src, scene + ".texts"))
    extra_path = os.path.join(src, scene + ".extra.json")
    extra = json.load(open(extra_path, encoding="utf-8")) if os.path.exists(extra_path) else {}
    fixed = extra.get("fixed", {})
    worked = extra.get("worked", {})
    reactions = extra.get("reactions", {})
    roles = extra.get("roles", {})
    speakers = extra.get("speakers", {})
    gists = extra.get("gists", {})
    rows, missing = [], []
    for s in skeleton:
        key = s.get("key", "%03d" % s["n"])  # a lettered id keeps its letter
        row = {"id": s["id"]}
        label = speakers.get(key, s.get("speaker", "?"))
        if key in fixed:
            f = dict(fixed[key])
            row["builder"] = f.pop("builder")
            row["day"], row["at"] = s["day"], s["at"]
            row.update(deep_expand(f))
        else:
            if key not in texts:
                missing.append(key)
                continue
            kind, name = speaker_of(label, node.get("agent"))
            row["builder"] = kind
            row["day"], row["at"] = s["day"], s["at"]
            row["speaker"] = name
            # Typographic apostrophes in the written messages, as in the rest of the product;
            # a placeholder keeps its own (a role such as "Buyer's agent" is looked up as written).
            row["text"] = re.sub(r"(\{[^}]*\})|'", lambda m: m.group(1) or "\u2019",
                                 expand(texts[key]))
            if key in roles:
                row["role"] = roles[key]
            row["gist"] = clean_gist(gists.get(key, s["gist"]))
        if key in extra.get("timeRunsBack", []):
            row["timeRunsBack"] = True  # stamped before the row above it, kept in place
        if key in worked or "worked" in s:
            row["worked"] = worked.get(key, s.get("worked"))
        if key in reactions:
            row["reactions"] = [
                {"emoji": emoji, "names": ", ".join("{first:%s}" % r for r in who)}
                for emoji, who in reactions[key]]
        rows.append(row)
    if missing:
        problems.append("%s: %d rows not written yet (first %s)" % (scene, len(missing), missing[0]))
        return []
    return rows


def build_node(src, node, problems):
    out = {"id": node["id"], "name": node["name"], "kind": node["kind"]}
    if "chatTitle" in node:
        out["chatTitle"] = node["chatTitle"]
    children = [build_node(src, c, problems) for c in node.get("children", [])]
    if children:
        out["children"] = children
    out["rows"] = build_scene(src, node, problems)
    return out


def main():
    template = sys.argv[1]
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..")
    src = os.path.join(root, "scripts", "template_sources", template)
    names = json.load(open(os.path.join(src, "names.json"), encoding="utf-8"))
    tree = json.load(open(os.path.join(src, "tree.json"), encoding="utf-8"))
    problems = []
    document = {"format": 1, "template": template, "names": names}
    # settings.json, where a template has one, adds document settings such as "rowOrder".
    settings_path = os.path.join(src, "settings.json")
    if os.path.exists(settings_path):
        document.update(json.load(open(settings_path, encoding="utf-8")))
    document["channels"] = [build_node(src, n, problems) for n in tree]
    out = os.path.join(root, "resources", "templates", template + ".json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        json.dump(document, f, ensure_ascii=False, indent=1)
        f.write("\n")
    for p in problems:
        print("not built:", p, file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes every character the content's JSON files hold in their texts (keys and values), once
each, so that the page's font keeps the letters and signs the game writes, escaped ones such as
the settings button's gear included.

    web/font_text.py CONTENT_DIR OUT_FILE
"""
import json
import pathlib
import sys


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from strings(item)
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from strings(item)


def main():
    content, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    chars = set()
    for path in sorted(content.rglob("*.json")):
        with open(path, encoding="utf-8") as f:
            for text in strings(json.load(f)):
                chars.update(text)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("".join(sorted(c for c in chars if c.isprintable())), encoding="utf-8")


if __name__ == "__main__":
    main()

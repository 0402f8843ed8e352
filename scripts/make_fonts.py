#!/usr/bin/env python3
"""Builds the editor's embedded typefaces.

Extracts the Traditional Chinese faces from the Noto Sans CJK collections and subsets every face to
the characters the product can show: all of ASCII and Latin-1, the punctuation blocks, and every
character that appears in the given text sources (C++ escapes such as "\\xe2\\x80\\xb9" included).
The work runs in two steps: "scan" lists the characters (cheap, rerun whenever a source changes) and
"subset" builds the faces from that list. Both are deterministic and leave unchanged files untouched,
so the faces are only rebuilt and re-embedded when the set of shown characters changes.
"""

import argparse
import io
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

ALWAYS_SHOWN = (
    list(range(0x20, 0x7F))  # ASCII
    + list(range(0xA0, 0x100))  # Latin-1
    + list(range(0x2010, 0x2028))  # dashes, quotes, bullets, ellipsis
    + list(range(0x2030, 0x203B))  # per mille, primes, single angle quotes
    + [0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x2215, 0x221E, 0x2264, 0x2265]
    + list(range(0x3000, 0x3020))  # CJK punctuation
    + list(range(0xFF01, 0xFF5F))  # full-width forms
)

ESCAPED_BYTES = re.compile(r"(?:\\x[0-9a-fA-F]{2})+")
ESCAPED_CODE_POINT = re.compile(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})")


def characters_in(path):
    with open(path, "rb") as handle:
        text = handle.read().decode("utf-8", errors="ignore")
    found = {ord(c) for c in text if ord(c) >= 0x80}
    for run in ESCAPED_BYTES.findall(text):
        decoded = bytes(int(run[i + 2 : i + 4], 16) for i in range(0, len(run), 4))
        found.update(ord(c) for c in decoded.decode("utf-8", errors="ignore") if ord(c) >= 0x80)
    for short, long in ESCAPED_CODE_POINT.findall(text):
        found.add(int(short or long, 16))
    return found


def shown_characters(paths):
    characters = set(ALWAYS_SHOWN)
    for path in paths:
        if os.path.isdir(path):
            for root, _, files in sorted(os.walk(path)):
                for name in sorted(files):
                    characters |= characters_in(os.path.join(root, name))
        else:
            characters |= characters_in(path)
    # Controls and surrogates are never drawn.
    return sorted(c for c in characters if c >= 0x20 and not 0xD800 <= c <= 0xDFFF and c != 0x7F)


def open_face(path, family):
    """The face named `family` from a font file or collection."""
    if path.lower().endswith((".ttc", ".otc")):
        collection = TTCollection(path, lazy=True)
        for index, font in enumerate(collection.fonts):
            if font["name"].getDebugName(1) == family:
                return TTFont(path, fontNumber=index, recalcTimestamp=False, recalcBBoxes=False)
        sys.exit(f"make_fonts: no face named '{family}' in {path}")
    font = TTFont(path, recalcTimestamp=False, recalcBBoxes=False)
    if font["name"].getDebugName(1) != family:
        sys.exit(f"make_fonts: {path} holds '{font['name'].getDebugName(1)}', expected '{family}'")
    return font


def subset_bytes(font, characters):
    options = subset.Options()
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 16, 17]
    options.name_languages = [0x409]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = True
    options.drop_tables += ["DSIG", "VORG", "vhea", "vmtx", "BASE", "GDEF", "GSUB", "GPOS"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    buffer = io.BytesIO()
    font.save(buffer)
    return buffer.getvalue()


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as handle:
            if handle.read() == data:
                return
    temporary = path + ".tmp"
    with open(temporary, "wb") as handle:
        handle.write(data)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)

    scan = commands.add_parser("scan", help="list the shown characters, one hex code point a line")
    scan.add_argument("--out", required=True, help="the character list to write")
    scan.add_argument("sources", nargs="+", help="text sources and folders to scan")

    build = commands.add_parser("subset", help="subset each face to a character list")
    build.add_argument("--characters", required=True, help="the list written by scan")
    build.add_argument("--out", required=True, help="output folder")
    build.add_argument(
        "--face",
        nargs=3,
        action="append",
        metavar=("OUTPUT", "SOURCE", "FAMILY"),
        required=True,
        help="output file name, font file or collection, family name of the face",
    )
    arguments = parser.parse_args()

    if arguments.command == "scan":
        listing = "".join(f"{c:04X}\n" for c in shown_characters(arguments.sources)).encode()
        os.makedirs(os.path.dirname(os.path.abspath(arguments.out)), exist_ok=True)
        write_if_changed(arguments.out, listing)
        return

    with open(arguments.characters) as handle:
        characters = [int(line, 16) for line in handle if line.strip()]
    os.makedirs(arguments.out, exist_ok=True)
    for output, source, family in arguments.face:
        write_if_changed(os.path.join(arguments.out, output), subset_bytes(open_face(source, family), characters))


if __name__ == "__main__":
    main()

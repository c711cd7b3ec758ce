#!/usr/bin/env python3
"""Writes the table by which the scripted user tells the programs' dialogs apart:
for each dialog template of the resource scripts, its name (the number for a
template named by a number), its caption and the identifiers of its controls.

usage: dialog_table.py RC RESOURCE_H [RC RESOURCE_H ...] OUTPUT_H"""
import re
import sys

# Controls whose identifier comes first; the others have a text first.
ID_FIRST = {"EDITTEXT", "LISTBOX", "COMBOBOX", "SCROLLBAR"}
WITH_TEXT = {"LTEXT", "RTEXT", "CTEXT", "PUSHBUTTON", "DEFPUSHBUTTON", "GROUPBOX", "CONTROL", "ICON",
             "CHECKBOX", "AUTOCHECKBOX", "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3", "AUTO3STATE",
             "PUSHBOX"}
PREDEFINED = {"IDOK": 1, "IDCANCEL": 2, "IDABORT": 3, "IDRETRY": 4, "IDIGNORE": 5, "IDYES": 6, "IDNO": 7}


def symbols(header):
    table = dict(PREDEFINED)
    with open(header, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"\s*#define\s+(\w+)\s+(-?\d+)\b", line)
            if m:
                table[m.group(1)] = int(m.group(2))
    return table


def value(word, table, where):
    word = word.strip()
    if re.fullmatch(r"-?\d+", word):
        return int(word)
    if word in table:
        return table[word]
    sys.exit("%s: unknown identifier %s" % (where, word))


def arguments(text):
    """The comma-separated arguments, quoted texts kept whole."""
    out, part, quoted = [], "", False
    for c in text:
        if c == '"':
            quoted = not quoted
        if c == "," and not quoted:
            out.append(part.strip())
            part = ""
        else:
            part += c
    out.append(part.strip())
    return out


def statements(rc):
    """The script's lines without comments, a line ending in a comma or a bar joined
    with the next; each with the number of its first line."""
    joined, first = "", 0
    with open(rc, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            code = line.split("//")[0].rstrip()
            if not joined:
                first = number
            joined += (" " if joined else "") + code.strip()
            if not code.endswith((",", "|")):
                yield first, joined
                joined = ""
    if joined:
        yield first, joined


def dialogs(rc, table):
    found, current, inside = [], None, False
    for number, code in statements(rc):
        where = "%s:%d" % (rc, number)
        words = code.split()
        if not words:
            continue
        if len(words) >= 2 and words[1] in ("DIALOG", "DIALOGEX"):
            name = words[0]
            name = str(value(name, table, where)) if (name in table or name.isdigit()) else name
            current = {"name": name, "caption": "", "ids": []}
            found.append(current)
            inside = False
        elif current is None:
            continue
        elif words[0] == "CAPTION":
            current["caption"] = code.split('"')[1]
        elif words[0] == "BEGIN":
            inside = True
        elif words[0] == "END":
            current, inside = None, False
        elif inside and words[0] in ID_FIRST | WITH_TEXT:
            args = arguments(code.strip()[len(words[0]):])
            ident = value(args[0] if words[0] in ID_FIRST else args[1], table, where)
            if ident not in (-1, 0xFFFF):
                current["ids"].append(ident)
    return found


def main():
    pairs, output = sys.argv[1:-1], sys.argv[-1]
    if not pairs or len(pairs) % 2:
        sys.exit(__doc__)
    scripts = list(zip(pairs[0::2], pairs[1::2]))
    lines = ["// Made by dialog_table.py from %s: do not edit." % ", ".join(rc.split("/")[-1] for rc, _ in scripts),
             "#include \"realplatform/dialog_table.h\"", "",
             "const DialogSignature kDialogSignatures[] = {"]
    for rc, header in scripts:
        for d in dialogs(rc, symbols(header)):
            ids = ", ".join(str(i) for i in sorted(d["ids"]))
            lines.append('    {"%s", "%s", %d, {%s}},' % (d["name"], d["caption"], len(d["ids"]), ids))
    lines += ["};", "const int kDialogSignatureCount = sizeof kDialogSignatures / sizeof kDialogSignatures[0];", ""]
    with open(output, "w") as f:
        f.write("\n".join(lines))


main()

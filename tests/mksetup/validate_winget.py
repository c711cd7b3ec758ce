#!/usr/bin/env python3
"""Validates the three files of a package manager's manifest against the
published schemas, and checks what the schemas cannot: the installer's SHA-256
against the setup file, and that the three files name the same package.

usage: validate_winget.py MANIFEST_DIR SCHEMA_DIR SETUP_FILE
Prints one line per problem and exits 1 when there is any; exits 0 otherwise.
"""
import hashlib
import json
import pathlib
import sys

import jsonschema
import yaml

KINDS = {"version": ".yaml", "installer": ".installer.yaml", "defaultLocale": ".locale.en-US.yaml"}
SCHEMAS = {"version": "manifest.version.1.10.0.json", "installer": "manifest.installer.1.10.0.json",
           "defaultLocale": "manifest.defaultLocale.1.10.0.json"}


def main():
    manifests, schemas, setup_file = (pathlib.Path(a) for a in sys.argv[1:4])
    problems = []
    documents = {}
    for kind, suffix in KINDS.items():
        found = [p for p in manifests.iterdir() if p.name.endswith(suffix) and
                 (kind != "version" or not any(p.name.endswith(s) for s in KINDS.values() if s != ".yaml"))]
        if len(found) != 1:
            problems.append(f"{kind}: {len(found)} files end in {suffix}")
            continue
        document = yaml.safe_load(found[0].read_text(encoding="utf-8"))
        documents[kind] = document
        schema = json.loads((schemas / SCHEMAS[kind]).read_text(encoding="utf-8"))
        for error in jsonschema.Draft7Validator(schema).iter_errors(document):
            problems.append(f"{found[0].name}: {'/'.join(map(str, error.path))}: {error.message}")
        if document.get("ManifestType") != kind:
            problems.append(f"{found[0].name}: ManifestType is {document.get('ManifestType')}")
    ids = {(d.get("PackageIdentifier"), d.get("PackageVersion")) for d in documents.values()}
    if len(ids) != 1:
        problems.append(f"the files name different packages: {sorted(map(str, ids))}")
    installer = documents.get("installer", {})
    digest = hashlib.sha256(setup_file.read_bytes()).hexdigest().upper()
    for entry in installer.get("Installers", []):
        if entry.get("InstallerSha256", "").upper() != digest:
            problems.append(f"InstallerSha256 {entry.get('InstallerSha256')} is not the setup file's {digest}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

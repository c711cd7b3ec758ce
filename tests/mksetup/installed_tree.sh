#!/usr/bin/env bash
# installed_tree.sh BUILD SOURCE STUBS: installs the build into a temporary prefix
# and builds the demo's setup file with the installed mksetup and its installed
# stubs; it must be byte for byte the file that the build tree's mksetup makes
# from STUBS, the stubs that the install took. The installed tool lists it, and
# the manual page and the documents are in place.
set -euo pipefail
build=$1 source=$2 stubs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cp -r "$source/demo/sample" "$work/sample"
python3 "$source/demo/make-wav.py" "$work/sample/start.wav"
(cd "$work" && prefix/bin/mksetup sample/sample.ini -o INSTALLED.EXE)
"$build/tools/mksetup/mksetup" "$work/sample/sample.ini" --stubs "$stubs" -o "$work/BUILT.EXE"
cmp "$work/INSTALLED.EXE" "$work/BUILT.EXE"
listing=$("$work/prefix/bin/mksetup" --list "$work/INSTALLED.EXE")
grep -qx "product name:  Sample Editor 2.0" <<<"$listing" || { echo "listing: $listing"; exit 1; }
grep -q "^7   SAMPLIB.DLL   system   32 " <<<"$listing" || { echo "listing: $listing"; exit 1; }
grep -q "^0   UNSETUP.EXE   app      common " <<<"$listing" || { echo "listing: $listing"; exit 1; }
for file in share/man/man1/mksetup.1.gz share/doc/mksetup/mksetup.md share/doc/mksetup/README.md \
  share/doc/mksetup/copyright share/doc/mksetup/changelog.gz \
  share/mksetup/stubs/setup.exe share/mksetup/stubs/verprobe.exe share/mksetup/stubs/unsetup.exe; do
  [ -f "$work/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
echo "installed tree builds the demo's setup file as the build tree does"

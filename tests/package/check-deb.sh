#!/usr/bin/env bash
# Builds the Debian package of a build folder with CPack and checks it: the programs, the headless
# server among them (stripped, in /usr/games, answering --version with the package's version), the
# data tree (which the server finds from where it is installed), menu entries, icons, metainfo,
# manual pages, copyright file, changelog and licence are in it, its dependencies were computed
# from the binaries, and desktop-file-validate and appstreamcli (when installed) accept what it
# ships. Then installs the build under a plain prefix and checks that the licence and the manual
# pages are there too.
# Usage: check-deb.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/velmora_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "no single velmora_*.deb in $work"; exit 1; }
deb=${debs[0]}
dpkg-deb -c "$deb" | sed -E 's|^([^ ]+ +){5}\./|/|' > "$work/files.txt"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
has() { grep -qxF "$1" "$work/files.txt" || fail "missing $1"; }

for program in velmora velmora-editor velmora-config; do
    has "/usr/games/$program"
    has "/usr/share/man/man6/$program.6.gz"
    has "/usr/share/applications/$program.desktop"
    for size in 16 22 24 32 48 64 128 256; do
        has "/usr/share/icons/hicolor/${size}x${size}/apps/$program.png"
    done
done
# The headless server: a program and its manual page, no menu entry or icon.
has /usr/games/velmora-server
has /usr/share/man/man6/velmora-server.6.gz
has /usr/share/metainfo/org.velmora.Velmora.metainfo.xml
for doc in astonish.OFL.txt copyright changelog.gz COPYING; do
    has "/usr/share/doc/velmora/$doc"
done
for entry in Graphics/ sfx/ Music/ Maps/ slowepic.ogg astonish.ttf "Apple Butter.ttf" icons/hicolor/64x64/apps/velmora.png; do
    has "/usr/share/velmora/$entry"
done
maps=$(grep -c '^/usr/share/velmora/Maps/.*\.bfd$' "$work/files.txt" || true)
((maps >= 4)) || fail "only $maps battlefields under /usr/share/velmora/Maps"
! grep -q 'config\.cfg$' "$work/files.txt" || fail "ships a config.cfg"
! grep -q '^/usr/\(bin\|games\)/\(game\|editor\|configtool\|server\)$' "$work/files.txt" || fail "ships a program under its build name"
! grep -q '^/usr/bin/.' "$work/files.txt" || fail "ships programs in /usr/bin as well as /usr/games"

# Dependencies found in the binaries, not written by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libfltk1.3 libopenal1 libvorbisfile3 libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg-deb -x "$deb" "$work/root"
version=$(dpkg-deb -f "$deb" Version)
for program in velmora velmora-editor velmora-config velmora-server; do
    binary=$work/root/usr/games/$program
    [[ -x $binary ]] || { fail "/usr/games/$program is not executable"; continue; }
    ! readelf -S "$binary" | grep -qF '.symtab' || fail "/usr/games/$program is not stripped"
    answer=$("$binary" --version) || fail "$program --version exits with $?"
    [[ $answer == "$program $version" ]] || fail "$program --version says '$answer', the package is $version"
done
# Started anywhere, the server looks for battlefields in the data installed beside it.
answer=$(cd "$work" && "$work/root/usr/games/velmora-server" NoSuchMap 2>&1) && fail "velmora-server NoSuchMap exits with 0"
grep -qF "$work/root/usr/share/velmora/Maps" <<<"$answer" || fail "velmora-server does not look in the installed Maps: $answer"
zcat "$work/root/usr/share/doc/velmora/changelog.gz" | head -1 | grep -qF "velmora ($version)" ||
    fail "the changelog's newest entry is not $version: $(zcat "$work/root/usr/share/doc/velmora/changelog.gz" | head -1)"
grep -q '^License: GPL-3+$' "$work/root/usr/share/doc/velmora/copyright" || fail "copyright names no GPL-3+ paragraph"
if command -v desktop-file-validate > /dev/null; then
    for desktop in "$work"/root/usr/share/applications/*.desktop; do
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $(basename "$desktop")"
        # The entry's own Exec and those of its actions.
        for exec_name in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop"); do
            [[ -x "$work/root/usr/games/$exec_name" ]] || fail "$(basename "$desktop") starts $exec_name, which is not shipped"
        done
        icon=$(sed -n 's/^Icon=//p' "$desktop")
        [[ -f "$work/root/usr/share/icons/hicolor/48x48/apps/$icon.png" ]] || fail "$(basename "$desktop") shows icon $icon, which is not shipped"
    done
else
    echo "desktop-file-validate not installed: desktop files not validated"
fi
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli rejects the metainfo"
else
    echo "appstreamcli not installed: metainfo not validated"
fi

# A plain install under a prefix carries the licence and the manual pages as well.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
for file in share/doc/velmora/COPYING share/doc/velmora/copyright share/man/man6/velmora.6.gz \
            share/man/man6/velmora-editor.6.gz share/man/man6/velmora-config.6.gz share/man/man6/velmora-server.6.gz \
            games/velmora games/velmora-server; do
    [[ -f $prefix/$file ]] || fail "cmake --install --prefix leaves out $file"
done
cmp -s "$prefix/share/doc/velmora/COPYING" "$(dirname "$0")/../../COPYING" || fail "the installed COPYING is not the licence text"

echo "$(wc -l < "$work/files.txt") entries in $(basename "$deb"); Depends: $depends"
((failures == 0))

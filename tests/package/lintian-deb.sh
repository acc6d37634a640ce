#!/usr/bin/env bash
# Runs lintian on the one velmora_*.deb in a folder and fails on any error (E:) or warning (W:);
# informational (I:) and pedantic tags are shown but pass.
# Usage: lintian-deb.sh DEB_DIR
set -euo pipefail
debs=("$1"/velmora_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "no single velmora_*.deb in $1"; exit 1; }
status=0
report=$(lintian --fail-on none --display-info --pedantic "${debs[0]}" 2>&1) || status=$?
echo "$report"
# With --fail-on none a non-zero status means lintian itself failed, not that it found a tag.
((status == 0)) || { echo "FAIL: lintian exited with $status"; exit 1; }
problems=$(grep -cE '^[EW]: ' <<<"$report" || true)
((problems == 0)) || { echo "FAIL: lintian reports $problems error or warning lines"; exit 1; }
echo "lintian: no error or warning for $(basename "${debs[0]}")"

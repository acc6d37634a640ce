#!/usr/bin/env bash
# How evenly each shipped battlefield plays: the headless battle runner fights SEEDS battles per
# side the player takes and per difficulty, and one row per battlefield, side and difficulty
# gives how often each side won, how many battles ran out of time, the median length, the worst
# buried and below-the-floor figures of the rows' battles and whether both sides fired in every
# battle. A row passes when each side won at least two of ten (scaled to SEEDS), the median battle
# lasts one to ten minutes, nobody was buried or stuck and both sides fired every time.
# Usage: scripts/battle-balance.sh [BUILD_DIR] [SEEDS] [SECONDS] [JOBS] [MAP...]
#   BUILD_DIR  a Release build is much faster (default build-rel)
#   SECONDS    how long one battle may last before it counts as unfinished (default 900)
#   JOBS       battles run at once (default 1)
#   MAP        battlefield names (default every Maps/*.bfd)
# Prints a Markdown table; exit status 0 when every row passes.
set -euo pipefail
build=${1:-build-rel}
seeds=${2:-10}
seconds=${3:-900}
jobs=${4:-1}
shift $(($# < 4 ? $# : 4))
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/$build/data"
sim=../bin/battlesim
[[ -x $sim ]] || { echo "no $build/bin/battlesim: build it first" >&2; exit 1; }
maps=()
if (($#)); then
    for m in "$@"; do maps+=("Maps/$m.bfd"); done
else
    maps=(Maps/*.bfd)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One battle: its summary and checks in one line, keyed by map, side, level and seed.
run_one() {
    local map=$1 side=$2 level=$3 seed=$4 seconds=$5
    local out
    out=$(../bin/battlesim "$map" --side "$side" --difficulty "$level" --seed "$seed" --seconds "$seconds")
    echo "$(basename "$map" .bfd) $side $level $seed $(tail -n 2 <<<"$out" | tr '\n' ' ')"
}
export -f run_one
for map in "${maps[@]}"; do
    for side in allied axis; do
        for level in easy average hard; do
            for ((seed = 1; seed <= seeds; ++seed)); do
                echo "$map $side $level $seed $seconds"
            done
        done
    done
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ >"$work/runs"

need=$(((2 * seeds + 9) / 10))
echo "| battlefield | player's side | difficulty | Allied wins | Axis wins | unfinished | median minutes | buried | longest below floor (s) | both fire | verdict |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
failures=0
for map in "${maps[@]}"; do
    name=$(basename "$map" .bfd)
    for side in allied axis; do
        for level in easy average hard; do
            row=$(awk -v m="$name" -v s="$side" -v l="$level" -v need="$need" -v cap="$seconds" '
                function get(key,   i, kv) {
                    for (i = 5; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key) return kv[2] }
                    return ""
                }
                $1 == m && $2 == s && $3 == l {
                    n++
                    r = get("result")
                    if (r == "axis") alliedWins++
                    else if (r == "allied") axisWins++
                    else unfinished++
                    t[n] = (r == "none") ? cap + 1 : get("seconds")
                    if (get("inside_terrain") + 0 > buried) buried = get("inside_terrain") + 0
                    if (get("below_floor_seconds") + 0 > below) below = get("below_floor_seconds") + 0
                    if (get("allied_shots") + 0 == 0 || get("axis_shots") + 0 == 0) silent++
                }
                END {
                    # Median with unfinished battles counted as longer than the cap.
                    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] + 0 < t[i] + 0) { x = t[i]; t[i] = t[j]; t[j] = x }
                    med = (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
                    medText = (med > cap) ? sprintf("> %d", cap / 60) : sprintf("%.1f", med / 60)
                    problems = ""
                    if (alliedWins + 0 < need) problems = problems "Allied wins;"
                    if (axisWins + 0 < need) problems = problems "Axis wins;"
                    if (med < 60 || med > 600) problems = problems "length;"
                    if (buried + 0 > 0) problems = problems "buried;"
                    if (below + 0 > 2) problems = problems "stuck;"
                    if (silent + 0 > 0) problems = problems "silent;"
                    verdict = (problems == "") ? "ok" : "MISS: " substr(problems, 1, length(problems) - 1)
                    printf "%d|%d|%d|%s|%d|%.2f|%s|%s\n", alliedWins, axisWins, unfinished, medText, buried, below, \
                        (silent + 0 == 0) ? "yes" : "no (" silent ")", verdict
                }' "$work/runs")
            IFS='|' read -r aw xw un med bur below fire verdict <<<"$row"
            [[ $verdict == ok ]] || failures=$((failures + 1))
            echo "| $name | $side | $level | $aw | $xw | $un | $med | $bur | $below | $fire | $verdict |"
        done
    done
done
echo
echo "rows missing the goal: $failures"
((failures == 0))

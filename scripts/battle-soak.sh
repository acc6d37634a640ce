#!/usr/bin/env bash
# Runs the headless battle runner on every shipped battlefield, for both sides' rows of the
# difficulty table at every difficulty, and checks each run: both sides fire, both walk, flags
# change hands or the battle ends, nobody is buried in terrain or left below the battlefield, and
# a second run from the same seed ends in the same state.
# Usage: scripts/battle-soak.sh [BUILD_DIR] [SECONDS] [SEED]
set -euo pipefail
build=${1:-build}
seconds=${2:-600}
seed=${3:-1}
cd "$(dirname "$0")/../$build/data"
sim=../bin/battlesim
failures=0
# The value of KEY=... in a line of the runner's output.
get() { grep -o "$1=[^ ]*" <<<"$2" | cut -d= -f2; }
printf '%-16s %-6s %-7s %7s %7s %6s %6s %5s %-6s %8s  %s\n' map side level a_shots x_shots a_lost x_lost flags result seconds verdict
for map in Maps/*.bfd; do
    for side in allied axis; do
        for level in easy average hard; do
            out=$("$sim" "$map" --side "$side" --difficulty "$level" --seed "$seed" --seconds "$seconds")
            again=$("$sim" "$map" --side "$side" --difficulty "$level" --seed "$seed" --seconds "$seconds")
            checks=$(tail -n 2 <<<"$out" | head -n 1)
            summary=$(tail -n 1 <<<"$out")
            problems=()
            [[ $(get allied_shots "$checks") -gt 0 && $(get axis_shots "$checks") -gt 0 ]] || problems+=("a side never fired")
            [[ $(get allied_walked "$checks") -gt 0 && $(get axis_walked "$checks") -gt 0 ]] || problems+=("a side never walked")
            [[ $(get flag_changes "$checks") -gt 0 || $(get result "$summary") != none ]] || problems+=("no flag changed hands and nobody won")
            [[ $(get inside_terrain "$checks") -eq 0 ]] || problems+=("soldiers buried in terrain")
            # A soldier who steps onto an edge that two triangles share drops to the floor and is
            # lifted back once he moves on; two seconds down there means he is stuck.
            awk -v s="$(get below_floor_seconds "$checks")" 'BEGIN { exit !(s <= 2) }' || problems+=("a soldier stuck below the battlefield")
            [[ "$out" == "$again" ]] || problems+=("not reproducible")
            verdict=ok
            if ((${#problems[@]})); then
                verdict="FAIL: $(IFS=';'; echo "${problems[*]}")"
                failures=$((failures + 1))
            fi
            printf '%-16s %-6s %-7s %7s %7s %6s %6s %5s %-6s %8s  %s\n' "$(basename "$map" .bfd)" "$side" "$level" \
                "$(get allied_shots "$checks")" "$(get axis_shots "$checks")" \
                "$(get allied_losses "$summary")" "$(get axis_losses "$summary")" \
                "$(get flag_changes "$checks")" "$(get result "$summary")" "$(get seconds "$summary")" "$verdict"
        done
    done
done
echo "failures=$failures"
((failures == 0))

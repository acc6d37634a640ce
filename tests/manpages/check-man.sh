#!/usr/bin/env bash
# Checks the manual pages.
#   check-man.sh render PAGE...        every page formats without a single warning, as lintian
#                                      formats it (man --warnings), or with groff -ww without man
#   check-man.sh options PROGRAM PAGE  the page names every option, and every choice of a value,
#                                      that `PROGRAM --help` prints, and no option it does not print
set -euo pipefail

render() {
    local failures=0 page warnings
    for page in "$@"; do
        [[ -s $page ]] || { echo "FAIL: $page is missing or empty"; failures=$((failures + 1)); continue; }
        if command -v man > /dev/null; then
            warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 > /dev/null) || true
        else
            warnings=$(groff -man -ww -z "$page" 2>&1) || true
        fi
        if [[ -n $warnings ]]; then
            echo "FAIL: $page:"
            echo "$warnings"
            failures=$((failures + 1))
        else
            echo "ok: $page"
        fi
    done
    ((failures == 0))
}

# Options as they stand in a text: a dash or two after a start, space, bracket, comma or bar.
options_in() {
    grep -oE '(^|[][ ,|(])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[][ ,|(]//' | sort -u
}

options() {
    local program=$1 page=$2 help text failures=0 option choice
    help=$("$program" --help) || { echo "FAIL: $program --help exits with $?"; exit 1; }
    [[ -n $help ]] || { echo "FAIL: $program --help prints nothing"; exit 1; }
    # Plain text, no hyphenation or adjustment in the way.
    text=$(groff -man -Tascii -P -cbou -rLL=200n "$page" 2>/dev/null)
    [[ -n $text ]] || { echo "FAIL: $page renders to nothing"; exit 1; }
    mentioned() { grep -qE "(^|[^A-Za-z0-9-])$1([^A-Za-z0-9-]|\$)" <<<"$text"; }
    local from_help from_page
    from_help=$(options_in <<<"$help")
    [[ -n $from_help ]] || { echo "FAIL: no option found in $program --help"; exit 1; }
    for option in $from_help; do
        mentioned "$option" || { echo "FAIL: $page does not mention $option"; failures=$((failures + 1)); }
    done
    # Fixed choices of a value, such as allied|axis, on the help's option lines.
    for choice in $(grep -E '^ +-' <<<"$help" | grep -oE '[a-z]+(\|[a-z]+)+' | tr '|' '\n' | sort -u); do
        mentioned "$choice" || { echo "FAIL: $page does not mention the value $choice"; failures=$((failures + 1)); }
    done
    from_page=$(options_in <<<"$text")
    for option in $from_page; do
        grep -qxF -- "$option" <<<"$from_help" ||
            { echo "FAIL: $page names $option, which $program --help does not"; failures=$((failures + 1)); }
    done
    echo "$(basename "$page"): $(wc -w <<<"$from_help") options of $(basename "$program") --help checked"
    ((failures == 0))
}

case ${1:-} in
    render) shift; render "$@" ;;
    options) [[ $# -eq 3 ]] || { echo "usage: check-man.sh options PROGRAM PAGE"; exit 2; }; options "$2" "$3" ;;
    *) echo "usage: check-man.sh render PAGE... | options PROGRAM PAGE"; exit 2 ;;
esac

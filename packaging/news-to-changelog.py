#!/usr/bin/env python3
"""Turns NEWS.md into a Debian changelog, one entry per release, newest first.

Usage: news-to-changelog.py NEWS.md VERSION MAINTAINER OUTPUT
Fails when the newest release in NEWS.md is not VERSION, so a version change cannot ship
without its notes. Prints the newest release's date (YYYY-MM-DD) on standard output.
"""
import re
import sys
import textwrap
from datetime import datetime, timezone
from email.utils import format_datetime

HEADING = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)\s*$")


def releases(lines):
    """Yields (version, date, [item text]) for each release heading and its "- " items."""
    current = None
    for number, line in enumerate(lines, 1):
        heading = HEADING.match(line)
        if heading:
            if current:
                yield current
            current = (heading.group(1), heading.group(2), [])
        elif line.startswith("## "):
            sys.exit(f"NEWS.md:{number}: a release heading is '## VERSION (YYYY-MM-DD)': {line.strip()}")
        elif current and line.startswith("- "):
            current[2].append(line[2:].strip())
        elif current and current[2] and line.startswith("  ") and line.strip():
            current[2][-1] += " " + line.strip()
    if current:
        yield current


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    news, version, maintainer, output = sys.argv[1:]
    with open(news, encoding="utf-8") as f:
        found = list(releases(f.read().splitlines()))
    if not found:
        sys.exit(f"{news}: no release heading '## VERSION (YYYY-MM-DD)'")
    if found[0][0] != version:
        sys.exit(f"{news}: the newest release is {found[0][0]}, the project version is {version}")
    entries = []
    for release, date, items in found:
        if not items:
            sys.exit(f"{news}: release {release} lists no changes")
        when = datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=timezone.utc)
        body = "\n".join(textwrap.fill(item.replace("`", ""), width=80, initial_indent="  * ",
                                       subsequent_indent="    ", break_on_hyphens=False)
                         for item in items)
        entries.append(f"velmora ({release}) unstable; urgency=medium\n\n{body}\n\n"
                       f" -- {maintainer}  {format_datetime(when)}\n")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(entries))
    print(found[0][1], end="")


main()

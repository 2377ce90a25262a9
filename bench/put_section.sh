#!/usr/bin/env bash
# put_section.sh SECTION HEADING: replaces the section of bench/RESULTS.md that starts with
# HEADING by the file SECTION (or puts it before the findings, or at the end).
set -euo pipefail
section=$1
heading=$2
results=bench/RESULTS.md
awk -v file="$section" -v heading="$heading" '
    function put() { while ((getline line < file) > 0) print line; print ""; done = 1 }
    index($0, heading) == 1 { put(); skip = 1; next }
    skip && /^## / { skip = 0 }
    !done && /^## What the figures say/ { put() }
    !skip { print }
    END { if (!done) put() }' "$results" >"$results.new"
mv "$results.new" "$results"
echo "Wrote $results: $heading"

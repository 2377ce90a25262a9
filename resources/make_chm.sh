#!/usr/bin/env bash
# Compiles the HTML help into a .chm file in the code page its language declares (Chinese,
# PRC: code page 936), so that CHM viewers show its title and text as written.
# Usage: make_chm.sh SOURCE_FOLDER WORK_FOLDER CHMCMD OUTPUT
set -euo pipefail
source=$1 work=$2 chmcmd=$3 output=$4
mkdir -p "$work"
sed 's/^Compiled file=.*/Compiled file=help.chm/' "$source/help.hhp" | iconv -f UTF-8 -t GBK >"$work/help.hhp"
sed 's/charset=utf-8/charset=gb2312/g' "$source/index.html" | iconv -f UTF-8 -t GBK >"$work/index.html"
(cd "$work" && "$chmcmd" help.hhp >chmcmd.log)
cp "$work/help.chm" "$output"

#!/bin/sh
# Writes the interop table with the engine and lets each outside reader check it.
set -eu
writer=$1
here=$(dirname "$0")
dir=$(mktemp -d /tmp/qb_interop_XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$writer" "$dir" 10000
/usr/bin/python3 "$here/check_dbfread.py" "$dir"
/usr/bin/python3 "$here/check_pydbf.py" "$dir"
perl "$here/check_xbase.pl" "$dir"
sh "$here/check_ogr.sh" "$dir"

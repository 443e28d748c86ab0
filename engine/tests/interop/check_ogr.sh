#!/bin/sh
# GDAL reads the table: it lists live records only and decodes code page 437 by byte 29.
set -eu
dir=$1
live=$(( 10000 - 10000 / 11 ))
listing=$(ogrinfo -ro -al -q "$dir/PEOPLE.DBF")
count=$(printf '%s\n' "$listing" | grep -c '^OGRFeature')
[ "$count" = "$live" ] || { echo "ogrinfo: $count features, expected $live"; exit 1; }
printf '%s\n' "$listing" | grep -q "NAME (String) = Café è20$" \
    || { echo "ogrinfo: code page 437 name not decoded"; exit 1; }
printf '%s\n' "$listing" | grep -q "BORN (Date) = 1968/06/05" \
    || { echo "ogrinfo: date of record 1 missing"; exit 1; }
echo "ogrinfo: $count live features"

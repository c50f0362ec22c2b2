#!/bin/sh
# Draws the demo's Zadar archipelago a second way, through the map maker's
# vector path: GMT dumps the same GSHHG shoreline the GMT charts are drawn
# from as lines, the demo's harbours, marinas and lighthouses become points,
# and rovan-mapmake draws them as a map set:
#
#   make_vector_charts.sh MAPMAKE OUTDIR
#
# writes OUTDIR/zadar-1.pcx (80 columns a minute, the detail chart's scale),
# zadar-2.pcx and zadar-3.pcx with their row indexes.
set -eu

MAPMAKE=$(realpath "$1")
HERE=$(dirname "$(realpath "$0")")
mkdir -p "$2"
OUT=$(realpath "$2")
WORK=$OUT/work
mkdir -p "$WORK"
cd "$WORK"
export GMT_TMPDIR="$WORK"
rm -f gmt.conf gmt.history

WEST=15.00 EAST=15.60 SOUTH=43.80 NORTH=44.20

# The shoreline: each of GMT's segments one line.
gmt pscoast -R$WEST/$EAST/$SOUTH/$NORTH -Dh -A0/0/1 -W -M | awk '
    BEGIN { printf "{\"type\":\"FeatureCollection\",\"features\":[" }
    function close_line() {
        if (points > 1) printf "%s{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[%s]}}", (lines++ ? "," : ""), line
        points = 0; line = ""
    }
    /^>/ { close_line(); next }
    NF >= 2 { line = line (points++ ? "," : "") "[" $1 "," $2 "]" }
    END { close_line(); print "]}" }' > coast.geojson

# The demo's own places: LAT DDMM.MMMM, LON DDDMM.MMMM east negative, @TAG NAME.
awk '
    BEGIN { printf "{\"type\":\"FeatureCollection\",\"features\":[" }
    /^#/ || NF < 5 { next }
    {
        lat = int($1 / 100) + ($1 % 100) / 60
        lon = -$2; lon = int(lon / 100) + (lon % 100) / 60
        tag = substr($4, 2); name = $5
        for (i = 6; i <= NF; i++) name = name " " $i
        gsub(/"/, "", name)
        printf "%s{\"type\":\"Feature\",\"properties\":{\"tag\":\"%s\",\"name\":\"%s\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[%.6f,%.6f]}}", (n++ ? "," : ""), tag, name, lon, lat
    }
    END { print "]}" }' "$HERE/master.way" > places.geojson

cat > zadar.vrt <<VRT
<OGRVRTDataSource>
  <OGRVRTLayer name="coast"><SrcDataSource>$WORK/coast.geojson</SrcDataSource></OGRVRTLayer>
  <OGRVRTLayer name="places"><SrcDataSource>$WORK/places.geojson</SrcDataSource></OGRVRTLayer>
</OGRVRTDataSource>
VRT

cat > zadar.style <<'STYLE'
# The demo's vector charts: the shoreline, lighthouses and harbours as
# symbols, and the places' names where there is room.
coast : line 1
places tag=light : symbol light
places tag=harbour,marina : symbol dot
places : label name
STYLE

# 36 minutes of longitude at 80 columns a minute.
"$MAPMAKE" -q --style zadar.style --set "$OUT" --width 2880 zadar.vrt

#!/bin/sh
# Draws the demo's two charts of the Zadar archipelago from the coastlines and
# borders that Debian's GMT packages ship, and makes ROVAN maps of them:
#
#   make_charts.sh MAPMAKE OUTDIR
#
# writes OUTDIR/overview.pcx and OUTDIR/detail.pcx with their row indexes.
#
# The charts are drawn in plain longitude and latitude (GMT's linear -JX), so
# ROVAN's linear calibration fits them exactly. Each picture covers its page
# edge to edge, one PostScript point a pixel, so its corners are the region's
# corners: that is its georeference.
set -eu

# Both paths are taken before the script moves into its work folder.
MAPMAKE=$(realpath "$1")
mkdir -p "$2"
OUT=$(realpath "$2")
WORK=$OUT/work
mkdir -p "$WORK"
cd "$WORK"

# GMT keeps its defaults and history in the folder it runs in.
export GMT_TMPDIR="$WORK"
rm -f gmt.conf gmt.history

# chart NAME WEST EAST SOUTH NORTH COLUMNS_PER_MINUTE GRID_MINUTES COAST_RESOLUTION
chart() {
    name=$1 west=$2 east=$3 south=$4 north=$5 cpm=$6 grid=$7 coast=$8
    # Rows per minute give a pixel the same size on the ground both ways at
    # the middle latitude.
    set -- $(awk -v w="$west" -v e="$east" -v s="$south" -v n="$north" -v c="$cpm" 'BEGIN {
        pi = atan2(0, -1)
        width = int((e - w) * 60 * c + 0.5)
        height = int((n - s) * 60 * c / cos((s + n) / 2 * pi / 180) + 0.5)
        print width, height }')
    width=$1 height=$2
    region=$west/$east/$south/$north
    proj=-JX${width}p/${height}p
    common="-R$region $proj -Xa0 -Ya0 -P --PS_MEDIA=${width}x${height} --MAP_FRAME_TYPE=inside"
    ps=$name.ps

    # Land stippled, the sea white; the high-resolution shoreline and the
    # national borders (dashed) over it; the grid of parallels and meridians.
    gmt pscoast $common -D$coast -A0/0/1 -Gp30+r72 -W1p,black -N1/1.5p,black,6_3:0 -K > "$ps"
    gmt psbasemap $common -Bg${grid}m -Bwesn --MAP_GRID_PEN_PRIMARY=0.5p,black --MAP_FRAME_PEN=1p,black -O -K >> "$ps"

    # Every crossing of the grid is labelled with its latitude and longitude,
    # on white, a little below and right of it so the lines stay clear.
    awk -v w="$west" -v e="$east" -v s="$south" -v n="$north" -v g="$grid" 'BEGIN {
        for (lat = int(s * 60 / g + 1) * g; lat < n * 60; lat += g)
            for (lon = int(w * 60 / g + 1) * g; lon < e * 60; lon += g)
                printf "%.6f %.6f %d@.%02d\47N %d@.%02d\47E\n", lon / 60, lat / 60,
                       int(lat / 60), lat % 60, int(lon / 60), lon % 60 }' > labels.txt
    gmt pstext labels.txt $common -F+f10p,Helvetica-Bold,black+jTL -D4p/-4p -Gwhite -C1p/1p -N -O >> "$ps"

    gmt psconvert "$ps" -Tg -E72 -Qg1 -Qt1 -F"$name"
    # The georeference: the page is the region, corner to corner.
    gdal_translate -q -of GTiff -a_srs EPSG:4326 -a_ullr "$west" "$north" "$east" "$south" "$name.png" "$name.tif"

    "$MAPMAKE" -q -W "$width" -H "$height" -t threshold "$name.tif" "$OUT/$name.pcx"
}

# The Zadar archipelago: Zadar, Ugljan, Pasman and the Kornati edge, to
# Biograd na Moru, with the high-resolution shoreline.
chart overview 15.00 15.60 43.80 44.20 30 5 h
# The approach to Zadar and the Zadar channel, nearly three times closer,
# with the full-resolution shoreline.
chart detail 15.15 15.32 44.02 44.15 80 2 f

#!/bin/sh
# Time and peak memory of rovan-mapmake making a map set from an
# OpenStreetMap extract of about 50 MB (a city-sized grid of streets, made
# here), against gdal_rasterize burning the same lines at the same three
# sizes (no labels, no widths, no dashes) as the anchor.
# Run by hand from the source folder: sh bench/chart_bench.sh [WORKDIR]
set -eu

BUILD=build/release
WORK=${1:-$(mktemp -d /tmp/rovan-chart-bench.XXXXXX)}
mkdir -p "$WORK"
WIDTH=8000
STREETS=311
SPACING=40

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF >/dev/null
ninja -C "$BUILD" rovan-mapmake >/dev/null
TOOL=$BUILD/rovan-mapmake

# STREETS streets each way, SPACING metres apart, a node every STEP metres
# along them: a 12.4 km square east of Zadar. Every tenth street is a named
# primary road, the others residential.
OSM=$WORK/city.osm
if [ ! -f "$OSM" ]; then
    awk -v streets=$STREETS -v spacing=$SPACING -v step=10 'BEGIN {
        lat0 = 44.10; lon0 = 15.25
        dlat = 1 / 111320; dlon = 1 / (111320 * cos(lat0 * atan2(0, -1) / 180))
        side = (streets - 1) * spacing; per = side / step
        printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"chart_bench\">\n"
        printf "<bounds minlat=\"%.7f\" minlon=\"%.7f\" maxlat=\"%.7f\" maxlon=\"%.7f\"/>\n", \
            lat0, lon0, lat0 + side * dlat, lon0 + side * dlon
        # Nodes on a grid of step metres where a street runs: node (i, j) is
        # i steps east and j steps north.
        n = spacing / step
        for (j = 0; j <= per; j++)
            for (i = 0; i <= per; i++)
                if (i % n == 0 || j % n == 0)
                    printf "<node id=\"%d\" lat=\"%.7f\" lon=\"%.7f\"/>\n", j * (per + 1) + i + 1, \
                        lat0 + j * step * dlat, lon0 + i * step * dlon
        way = 0
        for (s = 0; s < streets; s++) {
            for (dir = 0; dir < 2; dir++) {
                printf "<way id=\"%d\">", ++way
                for (k = 0; k <= per; k++) {
                    i = dir ? s * n : k; j = dir ? k : s * n
                    printf "<nd ref=\"%d\"/>", j * (per + 1) + i + 1
                }
                if (s % 10 == 0)
                    printf "<tag k=\"highway\" v=\"primary\"/><tag k=\"name\" v=\"%s %d\"/>", dir ? "Avenue" : "Street", s
                else
                    printf "<tag k=\"highway\" v=\"residential\"/>"
                printf "</way>\n"
            }
        }
        printf "</osm>\n"
    }' > "$OSM"
fi
MB=$(( $(stat -c %s "$OSM") / 1048576 ))

measure() {
    /usr/bin/time -v "$@" 2> "$WORK/time.txt" >/dev/null
    seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$WORK/time.txt")
    rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time.txt")
    echo "$seconds $(( rss_kb / 1024 ))"
}

echo "A map set of $OSM ($MB MB), $WIDTH pixels wide, each next map a third of that"
set -- $(measure "$TOOL" -q --set "$WORK/set" --width $WIDTH "$OSM")
printf '%-44s %10s   peak RSS %5d MB\n' "rovan-mapmake --set (3 maps, labels)" "$1" "$2"
ls -l "$WORK"/set/city-*.pcx

# The anchor: the same lines burnt one pixel wide into a one-bit GeoTIFF
# of each map's size and area.
total=0
peak=0
for map in 1 2 3; do
    set -- $("$TOOL" --info "$WORK/set/city-$map.pcx" | sed -n '1s/.*: \([0-9]*\) x \([0-9]*\) pixels/\1 \2/p')
    w=$1 h=$2
    set -- $(awk -v streets=$STREETS -v spacing=$SPACING 'BEGIN { lat0 = 44.10; lon0 = 15.25; side = (streets - 1) * spacing
        dlat = 1 / 111320; dlon = 1 / (111320 * cos(lat0 * atan2(0, -1) / 180))
        printf "%.7f %.7f %.7f %.7f", lon0, lat0, lon0 + side * dlon, lat0 + side * dlat }')
    set -- $(measure gdal_rasterize -q -l lines -burn 1 -init 0 -ot Byte -co NBITS=1 -te "$1" "$2" "$3" "$4" \
        -ts "$w" "$h" "$OSM" "$WORK/anchor-$map.tif")
    printf '%-44s %10s   peak RSS %5d MB\n' "gdal_rasterize, ${w} x ${h}" "$1" "$2"
done

#!/bin/sh
# rovan-mapmake beside the nearest GDAL command chain on 20000 x 20000
# rasters, larger than the memory the map maker may use: time and peak
# resident memory of each, the median of RUNS interleaved runs with their
# range, and the map maker's time as a share of the chain's taken in the
# same round.
#
# The chain: gdalwarp to longitude and latitude (EPSG:4326) at the map's
# own width and height, then gdal_translate of the warped raster to one bit
# (its first band, grey levels 0-127 to 0 and 128-255 to 1). It is run as a
# user would type it, with gdalwarp's defaults (nearest neighbour, one
# thread), and with -multi -wo NUM_THREADS=ALL_CPUS; on the first raster
# also with the map maker's own resampling (-r bilinear), both ways.
# gdalwarp writes its warped raster to WORKDIR, as a user's would.
#
# Inputs, all generated (smooth shades of 16 x 16 random colours):
#   utm  RGB GeoTIFF in UTM zone 10, 1 m pixels: a 20000-pixel-wide
#        dithered map (bilinear), and a 4000-pixel-wide one (averaged)
#   geo  RGB GeoTIFF already in longitude and latitude: a 20000-pixel map
#   pal  paletted (16-colour) GeoTIFF in UTM: a 20000-pixel map
# Every map is checked against its input (width and height as asked, the
# chain's at the same size), every run of the map maker against the first
# (the same bytes), and the first against a run on one warping thread
# (GDAL_NUM_THREADS=1), which is timed too.
#
# Run by hand from the source folder: sh bench/mapmake_bench.sh [WORKDIR [RUNS]]
# (WORKDIR, default a fresh temporary folder that is removed at the end,
# needs about 5 GB free).
set -eu

SIDE=20000
RUNS=${2:-5}
BUILD=build/release
if [ $# -ge 1 ]; then
    WORK=$1
    mkdir -p "$WORK"
else
    WORK=$(mktemp -d /tmp/rovan-mapmake-bench.XXXXXX)
    trap 'rm -rf "$WORK"' EXIT INT TERM
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF >/dev/null
ninja -C "$BUILD" rovan-mapmake >/dev/null
TOOL=$BUILD/rovan-mapmake

# --- inputs ----------------------------------------------------------------
head -c 768 /dev/urandom > "$WORK/seed.raw"
{ printf 'P6\n16 16\n255\n'; cat "$WORK/seed.raw"; } > "$WORK/seed.ppm"
{ printf 'P5\n16 16\n255\n'; tr -dc '\000-\017' < /dev/urandom | head -c 256; } > "$WORK/seed.pgm"
gdal_translate -q -of GTiff -a_srs EPSG:32610 -a_ullr 560000 5040000 580000 5020000 \
    "$WORK/seed.ppm" "$WORK/seed_utm.tif"
gdal_translate -q -of GTiff -a_srs EPSG:4326 -a_ullr -122.2 45.5 -121.95 45.32 \
    "$WORK/seed.ppm" "$WORK/seed_geo.tif"
# The paletted seed: 16 indices over a colour table of 16 random colours.
{
    printf '<VRTDataset rasterXSize="16" rasterYSize="16">\n'
    printf '  <SRS>EPSG:32610</SRS><GeoTransform>560000, 1250, 0, 5040000, 0, -1250</GeoTransform>\n'
    printf '  <VRTRasterBand dataType="Byte" band="1"><ColorInterp>Palette</ColorInterp><ColorTable>\n'
    od -An -v -tu1 -w3 -N48 "$WORK/seed.raw" |
        awk '{ printf "    <Entry c1=\"%d\" c2=\"%d\" c3=\"%d\" c4=\"255\"/>\n", $1, $2, $3 }'
    printf '  </ColorTable><SimpleSource><SourceFilename relativeToVRT="1">seed.pgm</SourceFilename>\n'
    printf '  <SourceBand>1</SourceBand></SimpleSource></VRTRasterBand>\n</VRTDataset>\n'
} > "$WORK/seed_pal.vrt"
big() {   # seed, resampling, output
    [ -f "$3" ] || gdal_translate -q -outsize $SIDE $SIDE -r "$2" -co TILED=YES -co BIGTIFF=IF_SAFER "$1" "$3"
}
big "$WORK/seed_utm.tif" bilinear "$WORK/utm.tif"
big "$WORK/seed_geo.tif" bilinear "$WORK/geo.tif"
big "$WORK/seed_pal.vrt" near "$WORK/pal.tif"
gdalinfo "$WORK/pal.tif" | grep -q 'Color Table' || { echo "pal.tif has no colour table" >&2; exit 1; }

# --- runs ------------------------------------------------------------------
RESULTS=$WORK/results.txt
: > "$RESULTS"
: > "$WORK/sizes.txt"

# measure COMMAND...: its time in seconds and peak resident kB in $took
# and $peak.
measure() {
    /usr/bin/time -f '%e %M' -o "$WORK/time.txt" "$@" < /dev/null > /dev/null 2> "$WORK/err.txt" ||
        { echo "failed: $*" >&2; cat "$WORK/err.txt" >&2; exit 1; }
    read -r took peak < "$WORK/time.txt"
}

# timed LABEL COMMAND...: appends "LABEL seconds kB" to the results.
timed() {
    tag=$1
    shift
    measure "$@"
    echo "$tag $took $peak" >> "$RESULTS"
}

size_of() {   # the "W x H" of a raster or a map
    case $1 in
    *.pcx) "$TOOL" --info "$1" | sed -n 's/.*: \([0-9]*\) x \([0-9]*\) pixels.*/\1 \2/p' ;;
    *) gdalinfo "$1" | sed -n 's/^Size is \([0-9]*\), \([0-9]*\)/\1 \2/p' ;;
    esac
}

# chain LABEL INPUT WIDTH HEIGHT [GDALWARP OPTIONS...]: one run of the chain,
# its time the sum and its peak the larger of the two steps.
chain() {
    name=$1 source=$2 w=$3 h=$4
    shift 4
    rm -f "$WORK/warped.tif" "$WORK/onebit.tif"
    measure gdalwarp -q "$@" -t_srs EPSG:4326 -ts "$w" "$h" "$source" "$WORK/warped.tif"
    warpTook=$took warpPeak=$peak
    measure gdal_translate -q -b 1 -scale 0 255 0 1 -co NBITS=1 "$WORK/warped.tif" "$WORK/onebit.tif"
    [ "$(size_of "$WORK/onebit.tif")" = "$w $h" ] || { echo "$name: not $w x $h" >&2; exit 1; }
    echo "$name $warpTook $warpPeak $took $peak" |
        awk '{ print $1, $2 + $4, ($3 > $5 ? $3 : $5) }' >> "$RESULTS"
    rm -f "$WORK/warped.tif" "$WORK/onebit.tif"
}

# mapmake LABEL INPUT WIDTH OPTIONS...: one run, its map checked against the
# first run's bytes.
mapmake() {
    name=$1 source=$2 w=$3
    shift 3
    timed "$name" "$TOOL" -q --width "$w" "$@" "$source" "$WORK/$name.pcx"
    if [ -f "$WORK/$name.first.pcx" ]; then
        cmp -s "$WORK/$name.pcx" "$WORK/$name.first.pcx" && cmp -s "$WORK/$name.ind" "$WORK/$name.first.ind" ||
            { echo "$name: the map differs from the first run's" >&2; exit 1; }
    else
        mv "$WORK/$name.pcx" "$WORK/$name.first.pcx"
        mv "$WORK/$name.ind" "$WORK/$name.first.ind"
    fi
}

# The cases: label, input, width, the map maker's options.
CASES="utm20000:utm.tif:20000:--tone dither
utm4000:utm.tif:4000:--tone dither
geo20000:geo.tif:20000:--tone dither
pal20000:pal.tif:20000:"

echo "$CASES" | while IFS=: read -r label input w opts; do
    # shellcheck disable=SC2086
    timed "$label.one" env GDAL_NUM_THREADS=1 "$TOOL" -q --width "$w" $opts "$WORK/$input" "$WORK/one.pcx"
    # shellcheck disable=SC2086
    mapmake "$label" "$WORK/$input" "$w" $opts
    cmp -s "$WORK/one.pcx" "$WORK/$label.first.pcx" && cmp -s "$WORK/one.ind" "$WORK/$label.first.ind" ||
        { echo "$label: one warping thread makes another map than many" >&2; exit 1; }
    set -- $(size_of "$WORK/$label.first.pcx")
    [ "$1" = "$w" ] || { echo "$label: the map is $1 wide, not $w" >&2; exit 1; }
    echo "$label $w $2" >> "$WORK/sizes.txt"
done
sed -i '/\.one /!d' "$RESULTS"   # the first runs were to set the maps up

round=1
while [ "$round" -le "$RUNS" ]; do
    while read -r label w h; do
        input=$WORK/$(echo "$CASES" | awk -F: -v l="$label" '$1 == l { print $2 }')
        opts=$(echo "$CASES" | awk -F: -v l="$label" '$1 == l { print $4 }')
        # shellcheck disable=SC2086
        mapmake "$label" "$input" "$w" $opts
        chain "$label.gdal" "$input" "$w" "$h"
        chain "$label.gdal-multi" "$input" "$w" "$h" -multi -wo NUM_THREADS=ALL_CPUS
        if [ "$label" = utm20000 ]; then
            chain "$label.gdal-bilinear" "$input" "$w" "$h" -r bilinear
            chain "$label.gdal-bilinear-multi" "$input" "$w" "$h" -r bilinear -multi -wo NUM_THREADS=ALL_CPUS
        fi
        echo "round $round: $label done" >&2
    done < "$WORK/sizes.txt"
    round=$((round + 1))
done

# --- report ----------------------------------------------------------------
echo
echo "rovan-mapmake and the GDAL chain on $SIDE x $SIDE GeoTIFFs ($RUNS interleaved rounds;"
echo "median time with its range, median peak RSS; ratio = rovan-mapmake / the chain, per round)"
while read -r label w h; do
    echo
    echo "$label: a $w x $h map"
    awk -v l="$label" '
        function median(a, n,    i, j, t) {
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        function range(a, n,    i, lo, hi) {
            lo = hi = a[1]
            for (i = 2; i <= n; i++) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }
            return sprintf("%.2f-%.2f", lo, hi)
        }
        $1 == l || index($1, l ".") == 1 {
            k = $1; n[k]++; t[k, n[k]] = $2; m[k, n[k]] = $3
            if (!(k in seen)) { seen[k] = 1; order[++kinds] = k }
        }
        END {
            for (i = 1; i <= kinds; i++) {
                k = order[i]
                for (j = 1; j <= n[k]; j++) { tt[j] = t[k, j]; mm[j] = m[k, j] }
                line = sprintf("  %-34s %7.2f s (%s)  peak %5d MB", k, median(tt, n[k]), range(tt, n[k]),
                               median(mm, n[k]) / 1024)
                if (k != l && k != l ".one" && n[k] == n[l]) {
                    for (j = 1; j <= n[k]; j++) r[j] = t[l, j] / t[k, j]
                    line = line sprintf("   rovan-mapmake %.2fx (%s)", median(r, n[k]), range(r, n[k]))
                }
                print line
            }
        }' "$RESULTS"
done < "$WORK/sizes.txt"

#!/bin/sh
# Time and peak memory of rovan-mapmake on a 20000 x 20000 raster, larger
# than the memory the map maker may use: it must read the raster a strip at
# a time, so its peak resident size stays far below the raster's size.
# Run by hand from the source folder: sh bench/mapmake_bench.sh [WORKDIR]
# (WORKDIR, default a fresh temporary folder, needs about 1.3 GB free).
set -eu

SIDE=20000
BUILD=build/release
WORK=${1:-$(mktemp -d /tmp/rovan-mapmake-bench.XXXXXX)}
mkdir -p "$WORK"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF >/dev/null
ninja -C "$BUILD" rovan-mapmake >/dev/null
TOOL=$BUILD/rovan-mapmake

# A shaded colour picture: 16 x 16 random colours spread smoothly over the
# whole raster, in UTM zone 10 with 1 m pixels (a 20 km square).
head -c 768 /dev/urandom > "$WORK/seed.raw"
{ printf 'P6\n16 16\n255\n'; cat "$WORK/seed.raw"; } > "$WORK/seed.ppm"
gdal_translate -q -of GTiff -a_srs EPSG:32610 -a_ullr 560000 5040000 580000 5020000 \
    "$WORK/seed.ppm" "$WORK/seed.tif"
if [ ! -f "$WORK/big.tif" ]; then
    gdal_translate -q -outsize $SIDE $SIDE -r bilinear -co TILED=YES -co BIGTIFF=IF_SAFER \
        "$WORK/seed.tif" "$WORK/big.tif"
fi
RASTER_BYTES=$(( SIDE * SIDE * 3 ))

run() {
    label=$1
    shift
    /usr/bin/time -v "$TOOL" -q "$@" 2> "$WORK/time.txt"
    elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$WORK/time.txt")
    rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time.txt")
    printf '%-34s %10s   peak RSS %6d MB   raster %6d MB   (%d%% of the raster)\n' "$label" "$elapsed" \
        $(( rss_kb / 1024 )) $(( RASTER_BYTES / 1048576 )) $(( rss_kb * 1024 * 100 / RASTER_BYTES ))
}

echo "rovan-mapmake on a $SIDE x $SIDE RGB 8-bit GeoTIFF in UTM ($WORK/big.tif)"
run "to 20000 px wide, dithered" --width 20000 --tone dither "$WORK/big.tif" "$WORK/full.pcx"
run "to 20000 px wide, threshold" --width 20000 --tone threshold "$WORK/big.tif" "$WORK/full.pcx"
run "to 4000 px wide (averaged), auto" --width 4000 "$WORK/big.tif" "$WORK/small.pcx"
ls -l "$WORK/full.pcx" "$WORK/full.ind" "$WORK/small.pcx"

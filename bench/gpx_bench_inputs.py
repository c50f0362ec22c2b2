#!/usr/bin/env python3
"""Inputs for gpx_bench.sh, in the shapes real tools write them.

gpx_bench_inputs.py KIND MEGABYTES OUT   (a GPX file of about MEGABYTES)
  osmand-route  one route of rtept as OsmAnd writes a planned route
  garmin-track  a Garmin device's day: a few waypoints and one long track
                with heart-rate extensions
gpx_bench_inputs.py waypoints LINES OUT.way OUT.csv
  a ROVAN waypoint file and the same places as GPSBabel's unicsv (the
  GPSBabel-written GPX is made from that CSV by GPSBabel itself)
gpx_bench_inputs.py route LINES OUT.way   a waypoint list for rovan-sim
"""
import random
import sys

rng = random.Random(22)


def place(i):
    lat = -60 + (i * 0.000731) % 120
    lon = -179 + (i * 0.001173) % 358
    return lat, lon


def nmea(deg):
    d = int(abs(deg))
    return (d * 100 + (abs(deg) - d) * 60) * (1 if deg >= 0 else -1)


NAMES = ["Summit", "Hut", "Spring", "Caf\u00e9 M\u00fcller", "Bridge", "Fuel & Food", "Camp <3>", "Pass"]


def waypoints(lines, way, csv):
    with open(way, "w", encoding="cp437", newline="\n") as w, open(csv, "w", encoding="utf-8") as c:
        c.write("No,Latitude,Longitude,Altitude,Name,Symbol\n")
        for i in range(lines):
            lat, lon = place(i)
            alt = rng.randint(-20, 4000) + 0.5
            name = "%s %d" % (NAMES[i % len(NAMES)], i)
            tag = "@fuel " if i % 7 == 0 else ""
            # Waypoint files hold west positive.
            w.write("%.4f %.4f %.1f %s%s\n" % (nmea(lat), -nmea(lon), alt, tag, name))
            c.write('%d,%.6f,%.6f,%.1f,"%s",%s\n' % (i + 1, lat, lon, alt, name.replace('"', '""'), "Flag"))


def osmand_route(size, out):
    with open(out, "w", encoding="utf-8") as f:
        f.write("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                '<gpx version="1.1" creator="OsmAnd~ 4.6.7" xmlns="http://www.topografix.com/GPX/1/1" '
                'xmlns:osmand="https://osmand.net" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                'xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd">\n'
                "  <metadata>\n    <name>Long tour</name>\n  </metadata>\n"
                "  <rte>\n    <name>Long tour</name>\n")
        i = 0
        while f.tell() < size:
            lat, lon = place(i)
            f.write('    <rtept lat="%.7f" lon="%.7f">\n      <ele>%.1f</ele>\n      <name>Turn %d</name>\n'
                    '      <desc>Turn right onto Main Street</desc>\n      <extensions>\n'
                    '        <osmand:turn>TR</osmand:turn>\n        <osmand:offset>%d</osmand:offset>\n'
                    '      </extensions>\n    </rtept>\n' % (lat, lon, rng.uniform(0, 900), i, i * 3))
            i += 1
        f.write("  </rte>\n</gpx>\n")


def garmin_track(size, out):
    with open(out, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8" standalone="no" ?>\n'
                '<gpx xmlns="http://www.topografix.com/GPX/1/1" xmlns:gpxx="http://www.garmin.com/xmlschemas/GpxExtensions/v3" '
                'xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1" creator="eTrex 32x" version="1.1" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                'xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd">'
                '<metadata><link href="http://www.garmin.com"><text>Garmin International</text></link>'
                '<time>2026-06-01T06:00:00Z</time></metadata>')
        for i in range(500):
            lat, lon = place(i * 97)
            f.write('<wpt lat="%.6f" lon="%.6f"><ele>%.2f</ele><time>2026-06-01T06:%02d:00Z</time><name>%03d</name>'
                    '<sym>Flag, Blue</sym></wpt>' % (lat, lon, rng.uniform(0, 2000), i % 60, i))
        f.write("<trk><name>Current Track: 01 JUN 2026 06:00</name><extensions><gpxx:TrackExtension>"
                "<gpxx:DisplayColor>Cyan</gpxx:DisplayColor></gpxx:TrackExtension></extensions><trkseg>")
        i = 0
        while f.tell() < size:
            lat, lon = place(i)
            s = i % 86400
            f.write('<trkpt lat="%.7f" lon="%.7f"><ele>%.2f</ele><time>2026-06-01T%02d:%02d:%02dZ</time>'
                    '<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>%d</gpxtpx:hr></gpxtpx:TrackPointExtension>'
                    '</extensions></trkpt>' % (lat, lon, rng.uniform(0, 2000), s // 3600, s // 60 % 60, s % 60,
                                               rng.randint(60, 180)))
            i += 1
        f.write("</trkseg></trk></gpx>")


def route(lines, out):
    with open(out, "w") as f:
        for i in range(lines):
            # A zig-zag eastward, which stays clear of the poles however long.
            f.write("%.4f %.4f 10.0 Leg %d\n" % (4500 + (i % 2) * 30.0, -700 - i * 30.0, i))


kind = sys.argv[1]
if kind == "waypoints":
    waypoints(int(sys.argv[2]), sys.argv[3], sys.argv[4])
elif kind == "route":
    route(int(sys.argv[2]), sys.argv[3])
else:
    {"osmand-route": osmand_route, "garmin-track": garmin_track}[kind](int(float(sys.argv[2]) * 1e6), sys.argv[3])

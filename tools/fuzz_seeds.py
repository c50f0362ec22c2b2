#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, made from the project's test data.

    fuzz_seeds.py OUTDIR fuzz/NAME_fuzz.cpp ...

Each target names the seeds it takes on a "// Seeds: KIND ..." line (no line:
nmea). The corpora are written to OUTDIR/NAME/, one file an input, and are
not kept in the repository: they are remade whenever the test data change.
"""
import glob
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CAPTURES = sorted(glob.glob(os.path.join(ROOT, "tests/data/nmea-real/*.log")))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def nmea():
    # Pieces of whole lines, about 1.5 KiB each: small inputs fuzz faster.
    for path in CAPTURES:
        piece, count = b"", 0
        for line in read(path).splitlines(keepends=True):
            piece += line
            if len(piece) >= 1536:
                yield "%s.%d" % (os.path.basename(path), count), piece
                piece, count = b"", count + 1
        if piece:
            yield "%s.%d" % (os.path.basename(path), count), piece


def intake():
    # Three leading bytes: the mode (bit 7 playback, the rest the settings
    # flags), the units and the view, then the receiver's bytes. The seeds
    # take the six views in turn.
    for i, (name, text) in enumerate(nmea()):
        yield "live-" + name, b"\x20\x01" + bytes([i % 6]) + text
        yield "playback-" + name, b"\x80\x13" + bytes([(i + 3) % 6]) + text
    yield "taip", b"\x00\x00\x00>RPV15714+3739438-1220384601512612;ID=1234<>RLN15714000+373943800-1220384601+00012+0015+0126<"


def udp():
    # One leading byte: the intake's room; then datagrams, each a two-byte
    # length (low byte first) and its bytes: one sentence a datagram with
    # and without its line end, empty ones, and a whole piece in one.
    def datagram(data):
        return struct.pack("<H", len(data)) + data
    for name, text in nmea():
        lines = text.splitlines(keepends=True)
        one_each = b"".join(datagram(line.rstrip(b"\r\n")) for line in lines[:12])
        yield "bare-" + name, b"\xfe" + one_each
        yield "ended-" + name, b"\x40" + b"".join(datagram(line) for line in lines[:12]) + datagram(b"")
        yield "whole-" + name, b"\x10" + datagram(b"") + datagram(text)


SETTINGS = [
    b"[main]\nFlags=9\nTimezoneMin=-480\nLastLoc=3330.5000 -15112.2500\nWayLoc=3330.0000 15112.0000 12.0\n"
    b"WayName=Home\nWayProximity=0.1000\n[units]\nSpeed=1\nDistance=2\nAltitude=1\n"
    b"[misc]\nLogInterval=10\nTimeScale=4\nNumTrails=3\nScrollDist=0\nWaypointFilter=fuel\n"
    b"[files]\nMap=maps/area.pcx\nLog=rovan.log\n[comm]\nControl=0x0A\nInterface=1\nCom1Device=/dev/ttyUSB0\n"
    b"Com2Device=tcp://localhost:2947\n[window]\nScale=2\nX=10\nY=20\n",
    b"; a comment\n\n[main]\nFlags = 0x7f ; all on\nunknown=kept\n[extra]\nkey=value\n",
    b"[misc]\nTimeScale=40000\n[units]\nSpeed=-1\n[main]\nLastLoc=nan inf\nWayProximity=1e40\n",
    b"[main\nFlags\n=3\n[]\n[main]\nFlags=012\n\r\n[main]\nFlags=5\n",
]


def settings():
    for i, text in enumerate(SETTINGS):
        yield "settings-%d" % i, text


def waypoints():
    # Four leading bytes: the search text's length, the flags (1 across the
    # block boundary, 2 append, bits 2-4 the block: 1 KiB << n, 7 the
    # program's 1 MiB), where the text starts before the boundary; then the
    # search text and the file.
    base = (b"# master waypoints\n3330.5000 -15112.2500 12.0 Home\n"
            b"3331.0000 -15110.0000 0.0 @fuel @24h Fuel stop\n"
            b"-3345.1234 15100.0000 -5.5 South pier\n\n   \n" + b"9000.0000 0 0 " + b"x" * 240 + b"\n")
    yield "plain", b"\x00\x02\x00\x00" + base
    yield "search", b"\x04\x00\x00\x00fuel" + base
    yield "boundary", b"\x04\x03\x20\x00fuel" + base
    yield "boundary-1-mib", b"\x04\x1f\x20\x00fuel" + base
    yield "crlf", b"\x02\x01\x7f\x00ho" + base.replace(b"\n", b"\r\n")


def pcx_file(width, height, pattern):
    per_line = (width + 15) // 16 * 2
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 1])
    struct.pack_into("<HHHHHH", header, 4, 0, 0, width - 1, height - 1, 75, 75)
    header[65] = 1
    struct.pack_into("<H", header, 66, per_line)
    out = bytearray(header)
    for y in range(height):
        row = bytearray(per_line)
        for x in range(width):
            if pattern(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        i = 0
        while i < len(row):
            n = 1
            while i + n < len(row) and row[i + n] == row[i] and n < 63:
                n += 1
            if n > 1 or row[i] & 0xC0 == 0xC0:
                out.append(0xC0 | n)
            out.append(row[i])
            i += n
    return bytes(out)


def pcx():
    # Bytes 0-7: the paint's x, y, first index row and flags; then the map.
    yield "stripes", bytes([0, 0, 0, 0, 3, 0, 0, 0]) + pcx_file(700, 260, lambda x, y: (x // 5 + y) % 3 == 0)
    yield "small", bytes([16, 0, 2, 0, 0, 1, 0, 0]) + pcx_file(64, 24, lambda x, y: (x ^ y) & 1)
    yield "runs", bytes([0, 0, 5, 0, 0, 0, 0, 1]) + pcx_file(1280, 40, lambda x, y: x < 600)


def coordinates():
    for text in [b"N 33 30.5000", b"W 151 12.2500", b"S 0 0.0001", b"E 179 59.9999", b"n 90 0", b"w -5 61.0"]:
        yield "entry-" + text.decode().replace(" ", "_"), bytes(16) + text
    yield "points", struct.pack("<ffff", 2010.5, -9072.25, 2011.0, -9070.0) + b"N 33 30.5"
    yield "antipodes", struct.pack("<ffff", 0.0, 0.0, 0.0, 10800.0)


def keys():
    yield "demo-tour", read(os.path.join(ROOT, "tools/demo/tour.keys"))
    yield "demo-window", read(os.path.join(ROOT, "tools/demo/window.keys"))
    yield "all", (b"F1\nAlt+F10\nEsc\nCtrl+B\nEnter\nTab\nShift+Tab\nUp\nDown\nPgUp\nHome\nEnd\nDelete\n"
                  b"text: Hello \xc3\xa9\xc2\xb0\nwait: 0.5\nclick: 10,20\ndblclick: 639,199\nwheel: up\n"
                  b"screenshot: out.png\n# comment\n\r\n")


def options():
    # Arguments separated by NUL bytes.
    for args in [[b"--headless", b"--keys", b"a.keys", b"raw.log"], [b"--config=x.cfg", b"--scale", b"3"],
                 [b"--clock", b"2024-02-29T12:00:00", b"--print-summary", b"--device", b"/dev/ttyS0"],
                 [b"--help"], [b"--version"], [b"-x"], [b"--scale", b"99999999999"], [b"--", b"-raw"]]:
        yield b"_".join(a.strip(b"-") for a in args).decode()[:40] or "none", b"\0".join(args)


def gpx():
    for path in sorted(glob.glob(os.path.join(ROOT, "tests/tools/data/*.gpx"))):
        yield os.path.basename(path), read(path)
    yield "small", (b'<?xml version="1.0"?><gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1">'
                    b'<wpt lat="33.5" lon="-151.2"><ele>12</ele><name>A</name><type>fuel</type></wpt>'
                    b'<rte><name>r</name><rtept lat="1" lon="2"/></rte>'
                    b'<trk><trkseg><trkpt lat="1" lon="2"><time>2024-01-01T00:00:00Z</time></trkpt></trkseg></trk></gpx>')


def gpxlines():
    # One leading byte: even a waypoint file, odd a recorded log.
    yield "waypoints", (b"\x00# places\n-3330.5000 -15112.2500 10.0 @park @free Harbour Bridge\n"
                        b"4530.1234 12300 0 Lake  Camp \n5130 7.5 -3.5 Caf\x82 M\x81ller \xf8\r\n"
                        b"0 -0.0001 1234.5 @fuel Equator\tStop\n-9000 18000 3.4e38 South Pole\n"
                        b"nan 0 0 x\n0x10 1e3 0 a\x01b\n\n" + b"1 2 3 " + b"n" * 200 + b"\n4530")
    for name, text in nmea():
        if name.endswith(".0"):
            yield "log-" + name, b"\x01" + text


def mapmake_case(raster, sizing=0, width=0, height=0, per_minute=0.0, threshold=128):
    # The options: the sizes given (bit 0 width, 1 height, 2 pixels per
    # minute) with the tone (auto, threshold, dither) times 8, the sizes,
    # the threshold; then the raster.
    # A side given as N is written as N - 1 (the target takes any number).
    return struct.pack("<BIIfB", sizing, max(width - 1, 0), max(height - 1, 0), per_minute, threshold) + raster


def mapmake_raster(width, height, bands=1, pixel=0, palette=False, alpha=False, georef=0, system=0,
                   transform=(15.0, 0.01, 0.0, 44.2, 0.0, -0.01), gcps=(), pixels=b""):
    # Kind: the pixel type (byte, 16-bit, signed 16-bit, float), palette,
    # alpha, the georeference (transform, control points, none, transform
    # without a coordinate system), four control points; the system's row
    # of the target's table, the size and bands less one, the transform,
    # the control points (pixel, line, x, y), the pixels.
    kind = pixel | (4 if palette else 0) | (8 if alpha else 0) | (georef << 4) | (64 if len(gcps) == 4 else 0)
    points = list(gcps) + [(0.0, 0.0, 0.0, 0.0)] * max(0, 3 - len(gcps))
    out = struct.pack("<BBBBB", kind, system, width - 1, height - 1, bands - 1) + struct.pack("<6d", *transform)
    for p in points:
        out += struct.pack("<4f", *p)
    return out + pixels


def mapmake():
    ramp = bytes(range(0, 256, 3))
    lines = bytes(255 if (i // 5) % 2 else 0 for i in range(192))
    yield "geographic-width", mapmake_case(mapmake_raster(16, 12, pixels=ramp), sizing=1, width=200)
    yield "utm-rgb-alpha", mapmake_case(mapmake_raster(
        8, 8, bands=4, alpha=True, system=1, transform=(500000.0, 100.0, 0.0, 4900000.0, 0.0, -100.0),
        pixels=ramp), sizing=8)
    yield "palette-per-minute", mapmake_case(mapmake_raster(10, 10, palette=True, pixels=lines), sizing=4,
                                              per_minute=20.0)
    yield "mercator-points", mapmake_case(mapmake_raster(
        12, 9, georef=1, system=2, gcps=[(0, 0, 1669792.0, 5465442.0), (12, 0, 1781111.0, 5465442.0),
                                         (0, 9, 1669792.0, 5311971.0), (12, 9, 1781111.0, 5311971.0)],
        pixels=ramp), sizing=16 | 3, width=120, height=90, threshold=100)
    yield "polar-float-dither", mapmake_case(mapmake_raster(
        6, 5, pixel=3, system=3, transform=(-200000.0, 5000.0, 0.0, -1000000.0, 0.0, -5000.0),
        pixels=struct.pack("<30f", *[i * 12.5 for i in range(30)])), sizing=16 | 3, width=64, height=40)
    yield "16-bit-height", mapmake_case(mapmake_raster(
        9, 7, pixel=1, system=5, transform=(400000.0, 50.0, 0.0, 300000.0, 0.0, -50.0), pixels=ramp), sizing=2,
        height=50)
    yield "white", mapmake_case(mapmake_raster(5, 5, bands=3, pixels=b"\xff"), sizing=1, width=40, threshold=200)
    yield "no-georeference", mapmake_case(mapmake_raster(4, 4, georef=2, pixels=ramp))
    yield "no-system", mapmake_case(mapmake_raster(4, 4, georef=3, pixels=ramp))
    yield "too-wide", mapmake_case(mapmake_raster(4, 4, pixels=ramp), sizing=1, width=70000)
    yield "plan", mapmake_case(mapmake_raster(4, 4, system=9, transform=(0.0, 1.0, 0.0, 0.0, 0.0, -1.0)))
    yield "off-the-globe", mapmake_case(mapmake_raster(
        8, 8, system=6, transform=(-9000000.0, 2250000.0, 0.0, 9000000.0, 0.0, -2250000.0), pixels=lines))
    yield "rotated", mapmake_case(mapmake_raster(
        8, 6, system=7, transform=(179.9, 0.001, 0.0005, -10.0, 0.0005, -0.001), pixels=ramp), sizing=1, width=80)


def ais():
    # Lines as AIS receivers send them: a class A position, a static report
    # in two fragments, a base station, a class B position, an aid to
    # navigation and a class B static part A, with a position sentence between.
    yield "receiver", (
        b"!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A\r\n"
        b"!AIVDM,2,1,3,B,55P5TL01VIaAL@7WKO@mBplU@<PDhh000000001S;AJ::4A80?4i@E53,0*3E\r\n"
        b"$GPRMC,081415.000,A,4407.1965,N,01513.2923,E,0.39,332.00,260514,,,A*71\r\n"
        b"!AIVDM,2,2,3,B,1@0000000000000,2*55\r\n")
    yield "classb", (
        b"!AIVDM,1,1,,A,H42O55i18tMET00000000000000,2*6D\r\n"
        b"!AIVDM,1,1,,A,H42O55lti4hhhilD3nink000?050,0*40\r\n")
    yield "timeout", (
        b"!AIVDM,2,1,3,B,55P5TL01VIaAL@7WKO@mBplU@<PDhh000000001S;AJ::4A80?4i@E53,0*3E\r\n"
        b"T\n"
        b"T\n"
        b"!AIVDM,2,2,3,B,1@0000000000000,2*55\r\n")


KINDS = {"nmea": nmea, "ais": ais, "intake": intake, "settings": settings, "waypoints": waypoints, "pcx": pcx,
         "coordinates": coordinates, "keys": keys, "options": options, "gpx": gpx, "gpxlines": gpxlines,
         "mapmake": mapmake, "udp": udp}


def kinds_of(source):
    with open(source, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"\s*//\s*Seeds:\s*(.*)", line)
            if m:
                return m.group(1).split()
    return ["nmea"]


def main():
    out, sources = sys.argv[1], sys.argv[2:]
    for source in sources:
        name = os.path.splitext(os.path.basename(source))[0]
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        for kind in kinds_of(source):
            if kind not in KINDS:
                sys.exit("%s: unknown seed kind %s (known: %s)" % (source, kind, " ".join(sorted(KINDS))))
            for seed, data in KINDS[kind]():
                with open(os.path.join(folder, kind + "-" + re.sub(r"[^\w.-]", "_", seed)), "wb") as f:
                    f.write(data)
    with open(os.path.join(out, ".made"), "w"):
        pass


if __name__ == "__main__":
    main()

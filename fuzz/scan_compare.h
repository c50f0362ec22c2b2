// The decoders' scan against the C library's: the same text and format
// through both, each into its own slots, which start alike; equal when
// both return the same count and leave every slot the same, byte for byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "receiver/field_scan.h"

// Every format the decoders and the checksum test scan with.
inline const char* const DecoderScanFormats[] = {
    ",%f,%c,%f,%c,%f,%c,%f,%f,%ld,%f,%c",
    ",%f,%f,%c,%f,%c,%c,%d,%f,%f,%c,%f,%c,,",
    ",%f,T,%f,M,%f,N,%f,K",
    ",%f,%c,%f,%c,%f,%c",
    "%f%n",
    "%ld%n",
    "%c%n",
    "%d%n",
    "%1x",
    "%x",
    ",%d,%d,%d%n",
    ",%c,%d,%n",
    "%f,%f,%f%n",
    "%d,%d%n",
    ">RPV %5ld %n%3d%5lu %n%4d%5lu %3u %3u %1u %1u",
    ">RLN %5ld%3u %n%3d%7lu %n%4d%7lu %n%7ld%2u %3u%1u %4d%1u %3u%1u %2u",
};

struct ScanOutcome {
    int result = 0;
    alignas(16) unsigned char slots[18][16];
};

// The slots are wide enough for any value a directive stores; the
// arguments past the format's last directive are never read.
#define SCAN_SLOT_ARGS(o)                                                                                        \
    (o).slots[0], (o).slots[1], (o).slots[2], (o).slots[3], (o).slots[4], (o).slots[5], (o).slots[6],         \
        (o).slots[7], (o).slots[8], (o).slots[9], (o).slots[10], (o).slots[11], (o).slots[12], (o).slots[13], \
        (o).slots[14], (o).slots[15], (o).slots[16], (o).slots[17]

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
inline ScanOutcome scan_with_library(const char* text, const char* format)
{
    ScanOutcome o;
    memset(o.slots, 0xA5, sizeof o.slots);
    o.result = sscanf(text, format, SCAN_SLOT_ARGS(o));
    return o;
}

// The one-field scans stand in for their formats.
inline ScanOutcome scan_with_decoders(const char* text, const char* format)
{
    ScanOutcome o;
    memset(o.slots, 0xA5, sizeof o.slots);
    int* used = reinterpret_cast<int*>(o.slots[1]);
    if (strcmp(format, "%d%n") == 0) o.result = field_scan_int(text, reinterpret_cast<int*>(o.slots[0]), used);
    else if (strcmp(format, "%ld%n") == 0) o.result = field_scan_long(text, reinterpret_cast<long*>(o.slots[0]), used);
    else if (strcmp(format, "%f%n") == 0) o.result = field_scan_float(text, reinterpret_cast<float*>(o.slots[0]), used);
    else if (strcmp(format, "%c%n") == 0) o.result = field_scan_char(text, reinterpret_cast<char*>(o.slots[0]), used);
    else o.result = field_scan(text, format, SCAN_SLOT_ARGS(o));
    return o;
}

// The formats that have a one-field scan are also compared through field_scan.
inline ScanOutcome scan_with_decoders_by_format(const char* text, const char* format)
{
    ScanOutcome o;
    memset(o.slots, 0xA5, sizeof o.slots);
    o.result = field_scan(text, format, SCAN_SLOT_ARGS(o));
    return o;
}
#pragma GCC diagnostic pop

// Empty when the two agree; otherwise what differs, for the failure message.
inline std::string scan_difference(const char* text, const char* format)
{
    const ScanOutcome library = scan_with_library(text, format);
    const ScanOutcome ours = scan_with_decoders(text, format);
    const ScanOutcome byFormat = scan_with_decoders_by_format(text, format);
    char line[160];
    if (ours.result != byFormat.result || memcmp(ours.slots, byFormat.slots, sizeof ours.slots) != 0)
        return "the one-field scan and field_scan differ";
    if (library.result != ours.result) {
        snprintf(line, sizeof line, "count %d, the C library's %d", ours.result, library.result);
        return line;
    }
    for (size_t i = 0; i < std::size(library.slots); ++i)
        if (memcmp(library.slots[i], ours.slots[i], sizeof library.slots[i]) != 0) {
            snprintf(line, sizeof line, "value %zu differs", i + 1);
            return line;
        }
    return "";
}

// The decoders' formatted scan: the C library's sscanf rules for the
// directives the decoders use, without its cost. The rules decide what a
// sentence is taken as and what a refused one leaves behind, so they are
// reproduced exactly:
//   - a blank in the format matches any run of blanks, or none;
//   - any other character must match the next one of the text;
//   - %d %u %x (with l for long, an optional width) and %f (float) skip
//     blanks, then read the longest prefix of a number; %c takes one
//     character as it is; %n stores how many characters were taken so far;
//   - the scan stops at the first directive that does not match or
//     convert; what was stored before stays;
//   - the result is the number of values stored (%n not counted), or -1
//     when the text ended before the first one.
// Values out of range come out as the library's do: %ld saturates, %d
// takes the low bits of the long, %f rounds to the nearest float.
#pragma once

#include <cstdarg>

__attribute__((format(scanf, 2, 3))) int field_scan(const char* text, const char* format, ...);
__attribute__((format(scanf, 2, 0))) int field_vscan(const char* text, const char* format, va_list args);

// The one-field scans the decoders run most, without reading a format:
// each returns exactly what field_scan(text, "%d%n", value, used) and its
// kin return, and stores the same.
int field_scan_int(const char* text, int* value, int* used);       // "%d%n"
int field_scan_long(const char* text, long* value, int* used);     // "%ld%n"
int field_scan_float(const char* text, float* value, int* used);   // "%f%n"
int field_scan_char(const char* text, char* value, int* used);     // "%c%n"

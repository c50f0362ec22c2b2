// The decoders' scan against the C library's sscanf: the first byte picks
// one of the decoders' formats, the rest is the text. Any difference in the
// count or in a stored value, bit for bit, is a crash.
//
// Seeds: nmea
// Dictionary: nmea
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "scan_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const char* format = DecoderScanFormats[data[0] % std::size(DecoderScanFormats)];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string difference = scan_difference(text.c_str(), format);
    if (!difference.empty()) {
        fprintf(stderr, "scan of \"%s\" with \"%s\": %s\n", text.c_str(), format, difference.c_str());
        abort();
    }
    return 0;
}

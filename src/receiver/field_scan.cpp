#include "receiver/field_scan.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
int digit_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// Where a conversion stops: it stored a value, did not match (the scan
// ends with what it has), or met the end of the text before anything.
enum class Step { Stored, Mismatch, Ended };

// The integer conversions as the library reads them: a sign, a leading 0
// (and for hexadecimal an x after it), then digits, all within the width
// (-1: none); the digits' value as strtol / strtoul gives it.
struct Integer {
    bool negative = false;
    bool overflow = false;
    uint64_t magnitude = 0;
};

Step scan_integer(const char** at, int width, int base, Integer* out)
{
    const char* p = *at;
    if (*p == '\0') return Step::Ended;
    size_t taken = 0;   // sign and digits, as the library's buffer
    bool digits = false;
    if (*p == '-' || *p == '+') {
        out->negative = *p == '-';
        ++p;
        ++taken;
        if (width > 0) --width;
    }
    if (width != 0 && *p == '0') {
        if (width > 0) --width;
        ++p;
        ++taken;
        digits = true;
        if (width != 0 && base == 16 && lower(*p) == 'x') {
            if (width > 0) --width;
            ++p;
        }
    }
    const uint64_t limit = UINT64_MAX / static_cast<unsigned>(base);
    while (*p != '\0' && width != 0 && (base == 16 ? is_hex_digit(*p) : is_digit(*p))) {
        const unsigned d = static_cast<unsigned>(digit_value(*p));
        if (out->magnitude > limit || out->magnitude * static_cast<unsigned>(base) > UINT64_MAX - d)
            out->overflow = true;
        else
            out->magnitude = out->magnitude * static_cast<unsigned>(base) + d;
        digits = true;
        ++p;
        ++taken;
        if (width > 0) --width;
    }
    if (taken == 0 || !digits) {
        // Only a sign, or nothing: the sign stays taken, which no later
        // directive can see since the scan ends here.
        return Step::Mismatch;
    }
    *at = p;
    return Step::Stored;
}

long signed_value(const Integer& n)
{
    if (n.negative) return n.overflow || n.magnitude > static_cast<uint64_t>(LONG_MAX) + 1 ? LONG_MIN
                                                                                          : static_cast<long>(0 - n.magnitude);
    return n.overflow || n.magnitude > static_cast<uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(n.magnitude);
}

unsigned long unsigned_value(const Integer& n)
{
    if (n.overflow) return ULONG_MAX;
    return n.negative ? 0 - static_cast<unsigned long>(n.magnitude) : static_cast<unsigned long>(n.magnitude);
}

// A plain decimal number, mantissa / 10^decimals, rounded to a float as
// strtof rounds it; false when it cannot be told here. Below 2^24 with at
// most ten decimals both are exact floats and one float division rounds
// correctly. Below 2^53 with at most 22 decimals both are exact doubles and
// the double quotient is correctly rounded; rounding that to a float gives
// strtof's float unless the quotient lies within half a double step of a
// point halfway between two floats, where the true value may lie on the
// other side.
constexpr uint64_t PLAIN_MANTISSA_LIMIT = uint64_t{1} << 53;
constexpr int PLAIN_DECIMALS_LIMIT = 22;

bool plain_value(uint64_t mantissa, int decimals, float* out)
{
    if (mantissa < (1u << 24) && decimals <= 10) {
        static const float PowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
        *out = static_cast<float>(mantissa) / PowersOfTen[decimals];
        return true;
    }
    static const double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double quotient = static_cast<double>(mantissa) / PowersOfTen[decimals];
    uint64_t bits = 0;
    memcpy(&bits, &quotient, sizeof bits);
    // The 29 bits of a double's significand below a float's.
    constexpr uint64_t BELOW_FLOAT = (uint64_t{1} << 29) - 1, HALFWAY = uint64_t{1} << 28;
    const uint64_t rest = bits & BELOW_FLOAT;
    if (rest >= HALFWAY - 1 && rest <= HALFWAY + 1) return false;
    *out = static_cast<float>(quotient);
    return true;
}

// The numbers receivers send: an optional sign, digits, and a point with
// digits after it, followed by nothing that could carry the number on (no
// exponent, no x after a lone 0). They are read in one pass, with the value
// scan_float gives them; false leaves the number to scan_float's own rules.
constexpr int QUICK_DIGITS = 15;   // 10^15 < 2^53, within plain_value's reach
bool scan_quick_decimal(const char** at, float* out)
{
    const char* p = *at;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!is_digit(*p) || (p[0] == '0' && lower(p[1]) == 'x')) return false;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    for (; is_digit(*p); ++p, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (*p == '.')
        for (++p; is_digit(*p); ++p, ++digits, ++decimals) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    float value = 0;
    if (lower(*p) == 'e' || digits > QUICK_DIGITS || !plain_value(mantissa, decimals, &value)) return false;
    *out = negative ? -value : value;
    *at = p;
    return true;
}

// %f as the library reads it: the characters it collects (a sign, "nan",
// "inf" or "infinity", or digits with one point and an exponent, or a
// hexadecimal number), converted by the longest prefix strtof accepts.
Step scan_float(const char** at, int width, float* out)
{
    const char* start = *at;
    const char* p = start;
    if (*p == '\0') return Step::Ended;
    if (width < 0 && scan_quick_decimal(at, out)) return Step::Stored;
    if (width > 0) --width;
    bool sign = false, special = false, hexadecimal = false;
    bool gotDigit = false, gotDot = false, gotE = false;
    // The plain decimal numbers receivers send, read as they are collected
    // (see plain_value).
    uint64_t mantissa = 0;
    int decimals = 0;
    bool plain = true;
    char expChar = 'e';
    // c is the character in hand, at p; `end` is one past the last collected.
    const char* end = p;
    auto collect = [&] { end = ++p; };
    if (*p == '-' || *p == '+') {
        sign = true;
        collect();
        if (width == 0 || *p == '\0') return Step::Mismatch;
        if (width > 0) --width;
    }
    const char* word = nullptr;
    if (lower(*p) == 'n') word = "nan";
    else if (lower(*p) == 'i') word = "inf";
    if (word) {
        for (int i = 0; word[i]; ++i) {
            if (i > 0) {
                if (width == 0 || *p == '\0' || lower(*p) != word[i]) return Step::Mismatch;
                if (width > 0) --width;
            }
            collect();
        }
        if (word[0] == 'i' && width != 0 && lower(*p) == 'i') {
            if (width > 0) --width;
            collect();
            for (const char* rest = "nity"; *rest; ++rest) {
                if (width == 0 || *p == '\0' || lower(*p) != *rest) return Step::Mismatch;
                if (width > 0) --width;
                collect();
            }
        }
        special = true;
    } else {
        if (width != 0 && *p == '0') {
            collect();
            if (width > 0) --width;
            if (width != 0 && lower(*p) == 'x') {
                hexadecimal = true;
                expChar = 'p';
                collect();
                if (width > 0) --width;
            } else {
                gotDigit = true;
            }
        }
        for (;;) {
            const char c = *p;
            if (c == '\0') break;
            if (is_digit(c) || (!gotE && hexadecimal && is_hex_digit(c))) {
                gotDigit = true;
                if (plain && is_digit(c) && !gotE) {
                    mantissa = mantissa * 10 + static_cast<uint32_t>(c - '0');
                    decimals += gotDot ? 1 : 0;
                    plain = mantissa < PLAIN_MANTISSA_LIMIT && decimals <= PLAIN_DECIMALS_LIMIT;
                }
            } else if (gotE && lower(end[-1]) == expChar && (c == '-' || c == '+')) {
            } else if (gotDigit && !gotE && lower(c) == expChar) {
                gotE = gotDot = true;
                plain = false;
            } else if (!gotDot && c == '.') {
                gotDot = true;
            } else {
                break;
            }
            collect();
            if (width == 0) break;
            if (width > 0) --width;
        }
        const size_t collected = static_cast<size_t>(end - start);
        if (collected == (sign ? 1u : 0u) || (hexadecimal && collected == 2u + (sign ? 1u : 0u)))
            return Step::Mismatch;
    }

    float plainResult = 0;
    if (!special && !hexadecimal && plain && gotDigit && plain_value(mantissa, decimals, &plainResult)) {
        *out = *start == '-' ? -plainResult : plainResult;
        *at = end;
        return Step::Stored;
    }

    // The collected text is converted on its own, as the library does: a
    // prefix of it may be all that reads as a number ("1e" is 1).
    char buffer[64];
    const size_t length = static_cast<size_t>(end - start);
    float value = 0;
    bool converted = false;
    if (!special && !hexadecimal && length < sizeof buffer) {
        const char* from = start + (*start == '+' ? 1 : 0);
        const auto [ptr, ec] = std::from_chars(from, end, value, std::chars_format::general);
        if (ec == std::errc()) {
            // from_chars takes no '+' and no sign before a point-only
            // number alone; both would have read nothing.
            converted = ptr != from;
            if (!converted) return Step::Mismatch;
        } else if (ec == std::errc::invalid_argument) {
            return Step::Mismatch;
        }
    }
    if (!converted) {
        // Out of range, "nan", "inf" and hexadecimal: the library's own
        // conversion, on the collected characters alone.
        std::string_view text(start, length);
        char* own = length < sizeof buffer ? buffer : static_cast<char*>(malloc(length + 1));
        text.copy(own, length);
        own[length] = '\0';
        char* stop = nullptr;
        const int saved = errno;
        value = strtof(own, &stop);
        errno = saved;
        const bool any = stop != own;
        if (own != buffer) free(own);
        if (!any) return Step::Mismatch;
    }
    *out = value;
    *at = end;
    return Step::Stored;
}

}  // namespace

int field_scan(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = field_vscan(text, format, args);
    va_end(args);
    return result;
}

int field_vscan(const char* text, const char* format, va_list args)
{
    const char* p = text;
    int stored = 0;
    bool ended = false;
    for (const char* f = format; *f; ++f) {
        if (is_blank(*f)) {
            while (is_blank(*p)) ++p;
            continue;
        }
        if (*f != '%') {
            if (*p == '\0') {
                ended = true;
                break;
            }
            if (*p != *f) break;
            ++p;
            continue;
        }
        ++f;
        int width = 0;
        while (is_digit(*f)) width = width * 10 + (*f++ - '0');
        if (width == 0) width = -1;
        bool isLong = false;
        if (*f == 'l') {
            isLong = true;
            ++f;
        }
        const char conversion = *f;
        if (conversion == 'n') {
            *va_arg(args, int*) = static_cast<int>(p - text);
            continue;
        }
        if (conversion == 'c') {
            if (*p == '\0') {
                ended = true;
                break;
            }
            *va_arg(args, char*) = *p++;
            ++stored;
            continue;
        }
        while (is_blank(*p)) ++p;
        Step step = Step::Mismatch;
        if (conversion == 'f') {
            float value = 0;
            step = scan_float(&p, width, &value);
            if (step == Step::Stored) *va_arg(args, float*) = value;
        } else if (conversion == 'd' || conversion == 'u' || conversion == 'x') {
            Integer n;
            step = scan_integer(&p, width, conversion == 'x' ? 16 : 10, &n);
            if (step == Step::Stored) {
                if (conversion == 'd') {
                    const long value = signed_value(n);
                    if (isLong) *va_arg(args, long*) = value;
                    else *va_arg(args, int*) = static_cast<int>(value);
                } else {
                    const unsigned long value = unsigned_value(n);
                    if (isLong) *va_arg(args, unsigned long*) = value;
                    else *va_arg(args, unsigned*) = static_cast<unsigned>(value);
                }
            }
        }
        if (step == Step::Ended) ended = true;
        if (step != Step::Stored) break;
        ++stored;
        if (*f == '\0') break;
    }
    return ended && stored == 0 ? -1 : stored;
}

namespace {
// A number directive and then %n: blanks skipped, the number, its end.
template <typename Read>
int scan_one(const char* text, int* used, Read read)
{
    const char* p = text;
    while (is_blank(*p)) ++p;
    const Step step = read(&p);
    if (step == Step::Ended) return -1;
    if (step == Step::Mismatch) return 0;
    *used = static_cast<int>(p - text);
    return 1;
}
}  // namespace

int field_scan_int(const char* text, int* value, int* used)
{
    return scan_one(text, used, [value](const char** p) {
        Integer n;
        const Step step = scan_integer(p, -1, 10, &n);
        if (step == Step::Stored) *value = static_cast<int>(signed_value(n));
        return step;
    });
}

int field_scan_long(const char* text, long* value, int* used)
{
    return scan_one(text, used, [value](const char** p) {
        Integer n;
        const Step step = scan_integer(p, -1, 10, &n);
        if (step == Step::Stored) *value = signed_value(n);
        return step;
    });
}

int field_scan_float(const char* text, float* value, int* used)
{
    return scan_one(text, used, [value](const char** p) {
        float v = 0;
        const Step step = scan_float(p, -1, &v);
        if (step == Step::Stored) *value = v;
        return step;
    });
}

int field_scan_char(const char* text, char* value, int* used)
{
    if (*text == '\0') return -1;
    *value = *text;
    *used = 1;
    return 1;
}

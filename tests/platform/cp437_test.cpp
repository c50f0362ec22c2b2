/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions.
 * cp437_from_unicode gives the byte for a character, or -1 where the page has none, and
 * cp437_to_utf8 turns screen text into UTF-8. Sending 0x80 to 0xFF through both shows that no two
 * of these bytes share a character.
 */
#include "platform/screen/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437Test, TypedUnicodeMapsWhereTheCodePageHasTheCharacter)
{
    struct Case { const char* legend; char32_t code; int expected; };
    const Case cases[] = {
        {"ASCII is itself", U'A', 'A'},
        {"e acute", U'\u00E9', 0x82},
        {"u umlaut", U'\u00FC', 0x81},
        {"sharp s", U'\u00DF', 0xE1},
        {"degree sign", U'\u00B0', 0xF8},
        {"box corner", U'\u2510', 0xBF},
        {"no-break space", U'\u00A0', 0xFF},
        {"euro sign is not there", U'\u20AC', -1},
        {"CJK is not there", U'\u4E2D', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(cp437_from_unicode(c.code), c.expected);
    }
}

TEST(Cp437Test, ScreenTextGoesOutAsUtf8AndComesBack)
{
    EXPECT_EQ(cp437_to_utf8("N 33\xF8 30'"), "N 33\u00B0 30'");
    EXPECT_EQ(cp437_to_utf8("Caf\x82 M\x81ller"), "Caf\u00E9 M\u00FCller");
    EXPECT_EQ(cp437_to_utf8("\xDB"), "\u2588");
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const std::string utf8 = cp437_to_utf8(std::string(1, static_cast<char>(byte)));
        // Decode the one character back and look it up again.
        const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
        // Two bytes carry 5 + 6 bits and three carry 4 + 6 + 6. For 0x82 the text is C3 A9, and
        // 0x03 << 6 | 0x29 is 0xE9, e acute.
        const char32_t code = utf8.size() == 2 ? char32_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F))
                                               : char32_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
        EXPECT_EQ(cp437_from_unicode(code), byte) << byte;
    }
}

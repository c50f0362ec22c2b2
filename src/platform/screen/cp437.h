// Code page 437, the screen's character set, and Unicode: typed text comes in
// as Unicode, and text the program writes to standard output or error goes
// out as UTF-8.
#pragma once

#include <string>
#include <string_view>

// The code page 437 byte for a Unicode character; -1 when the code page has
// none. ASCII maps to itself.
int cp437_from_unicode(char32_t code);

// A code page 437 text as UTF-8 (bytes below 0x80 are copied unchanged).
std::string cp437_to_utf8(std::string_view text);

// The characters of a UTF-8 text; a malformed sequence gives U+FFFD, which
// the code page does not have.
std::u32string utf8_characters(std::string_view text);

// The 640 x 200 one-bit screen and its drawing state: colour, write rule,
// line style and font. Everything above the platform draws through these
// calls; the backends only ever see the finished framebuffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 200;

// Colours: 0 white, 1 black.
constexpr int COLOR_WHITE = 0;
constexpr int COLOR_BLACK = 1;

// Write rules.
constexpr int RULE_REPLACE = 0;
constexpr int RULE_XOR = 3;
constexpr int RULE_INVERT = 4;   // replace inverted
constexpr int RULE_TEXT = 8;     // glyph cells drawn opaque

// Font ids: width x 256 + height of the character cell.
constexpr int FONT_SMALL = 0x0808;
constexpr int FONT_LARGE = 0x0A0B;
constexpr int FONT_NUMBERS = 0x100C;

// Region scroll directions for gfx_scroll_region.
constexpr int SCROLL_LEFT = 0;
constexpr int SCROLL_RIGHT = 1;
constexpr int SCROLL_UP = 2;
constexpr int SCROLL_DOWN = 3;

// Start and end graphics mode. gfx_init clears the screen and resets the
// drawing state (colour 1, rule 0, solid line style, small font); it returns
// false when the screen cannot be had.
bool gfx_init(int mode);
void gfx_shutdown(int mode);

void gfx_color(int color);
int gfx_get_color();
// The one setter of the write rule: returns the rule in force before, so a
// caller that draws with its own rule can put the previous one back.
int gfx_rule_set(int rule);
int gfx_get_rule();
void gfx_line_style(uint16_t pattern);   // bit 15 first; 0xFFFF solid

void gfx_font(int font);   // unknown ids fall back to FONT_SMALL
int gfx_get_font();
int gfx_text_width(const char* text);    // in the current font
int gfx_font_height();                   // of the current font
int gfx_font_cell_width(int font);
int gfx_font_cell_height(int font);

// Text in the current font, colour and rule, top-left corner of the first cell
// at (x, y). Bytes are code page 437 (0xF8 is the degree sign).
void gfx_text(int x, int y, const char* text);

void gfx_point(int x, int y);
void gfx_line(int x1, int y1, int x2, int y2);   // with the line style
void gfx_rect(int x1, int y1, int x2, int y2);   // outline, corners inclusive
// Filled rectangle in the given colour with the replace rule; like the
// palmtop's, it leaves colour 1 and the replace rule set afterwards.
void gfx_fill_rect(int x1, int y1, int x2, int y2, int color);

// One-bit image: two 16-bit words 1 and 1, width, height (little-endian
// 16-bit words), then the rows, ceil(width / 8) bytes each, leftmost pixel in
// the most significant bit. A set bit is black (colour 1). Drawn with the
// current rule: replace, exclusive-or, replace inverted.
void gfx_put_image(int x, int y, const uint8_t* image);
// Captures the rectangle (corners inclusive) in the same format.
std::vector<uint8_t> gfx_get_image(int x1, int y1, int x2, int y2);
size_t gfx_image_size(int width, int height);

// Moves the content of the rectangle (corners inclusive) by distance pixels in
// the given direction; the strip left free is filled with colour `fill`.
void gfx_scroll_region(int direction, int distance, int fill, int x1, int y1, int x2, int y2);

// The framebuffer: one byte per pixel, 0 white, 1 black, row-major.
const uint8_t* gfx_framebuffer();
int gfx_pixel(int x, int y);   // 0 outside the screen

// Graphics cursor sprite, 16 x 16. Composited over the framebuffer only when
// the screen is presented or captured: screen mask AND, then cursor mask XOR.
struct CursorShape {
    int hotX = 0, hotY = 0;
    uint16_t screenMask[16] = {};   // bit 15 is the leftmost pixel
    uint16_t cursorMask[16] = {};
};
constexpr int CURSOR_DEFINE = 0xDC00;   // takes a shape; without one keeps the shape in force
constexpr int CURSOR_INIT = 0xDC02;     // installs the default shape
constexpr int CURSOR_MOVE = 0xDC03;     // takes x, y
constexpr int CURSOR_SETUP = 0xDC04;
constexpr int CURSOR_SHOW = 0xDC06;
constexpr int CURSOR_HIDE = 0xDC07;
void gfx_cursor_service(int code, const CursorShape* shape = nullptr, int x = 0, int y = 0);
bool gfx_cursor_visible();
// Back to the state after power-on: hidden, at (0, 0), no shape defined.
// gfx_init does this, so a new graphics session never shows an old cursor.
void gfx_cursor_reset();

// The screen as shown: framebuffer with the cursor sprite composited.
std::vector<uint8_t> gfx_composited();
// Screenshots of the screen as shown. Both return false with a reason.
bool gfx_write_png(const std::string& path, std::string* error = nullptr);
bool gfx_write_pbm(const std::string& path, std::string* error = nullptr);   // binary P4
// Reads a P1 or P4 bitmap (golden screens in tests) into one byte per pixel,
// 1 black, row-major.
bool gfx_read_pbm(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels,
                  std::string* error = nullptr);

// Drawing log for tests: when on, every text and primitive drawn is recorded
// as one line, e.g. "text 0 1 8x8 c1 r8 ROVAN 1.7", "fill 0 0 639 9 c1".
void gfx_log_enable(bool on);
const std::vector<std::string>& gfx_log();
void gfx_log_clear();

// The in-memory screen and its drawing primitives.
#include "platform/screen/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/screen/fonts.h"

namespace {
// A text drawn with an opaque rule and where it lies. Drawing the same text
// there again changes no pixel as long as nothing drew over it since: a
// receiver sending many sentences a second redraws readouts that mostly
// did not change.
struct DrawnText {
    static constexpr int LONGEST = 127;
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;   // x2 < x1: the slot holds nothing
    int font = 0, color = 0, rule = 0;
    int length = 0;
    char text[LONGEST + 1] = {};
};

struct ScreenState {
    uint8_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
    int color = COLOR_BLACK;
    int rule = RULE_REPLACE;
    uint16_t lineStyle = 0xFFFF;
    int font = FONT_SMALL;
    bool logging = false;
    std::vector<std::string> log;
    // The texts last drawn, forgotten as soon as anything draws over them.
    DrawnText drawn[61];
};
// The palmtop's screen is one device; this is its state.
ScreenState screen;

// Each source byte as the eight screen pixels it paints, leftmost first.
struct PixelBytes {
    uint64_t of[256];
    constexpr PixelBytes() : of{}
    {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if (b & (0x80 >> i)) of[b] |= uint64_t{1} << (8 * i);
    }
};
constexpr PixelBytes PIXEL_BYTES;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel bytes are laid out for a little-endian host");

bool inside(int x, int y) { return x >= 0 && y >= 0 && x < SCREEN_WIDTH && y < SCREEN_HEIGHT; }

// One pixel of a primitive in the current colour and rule.
void plot(int x, int y)
{
    if (!inside(x, y)) return;
    uint8_t& p = screen.pixels[y * SCREEN_WIDTH + x];
    switch (screen.rule) {
    case RULE_XOR: p ^= static_cast<uint8_t>(screen.color & 1); break;
    case RULE_INVERT: p = static_cast<uint8_t>(!(screen.color & 1)); break;
    default: p = static_cast<uint8_t>(screen.color & 1); break;
    }
}

// One pixel of an image or glyph whose source bit is `bit`.
void put_bit(int x, int y, int bit, int rule)
{
    if (!inside(x, y)) return;
    uint8_t& p = screen.pixels[y * SCREEN_WIDTH + x];
    switch (rule) {
    case RULE_XOR: p ^= static_cast<uint8_t>(bit); break;
    case RULE_INVERT: p = static_cast<uint8_t>(!bit); break;
    default: p = static_cast<uint8_t>(bit); break;
    }
}

const char* font_name(int font)
{
    switch (font) {
    case FONT_LARGE: return "10x11";
    case FONT_NUMBERS: return "16x12";
    default: return "8x8";
    }
}

void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_line(const char* format, ...)
{
    if (!screen.logging) return;
    char buf[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    screen.log.push_back(buf);
}

// Forgets the drawn texts that the rectangle (corners inclusive, any order)
// touches: their pixels may have changed.
void texts_covered(int x1, int y1, int x2, int y2)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (DrawnText& d : screen.drawn)
        if (d.x1 <= d.x2 && d.x1 <= x2 && x1 <= d.x2 && d.y1 <= y2 && y1 <= d.y2) d.x2 = d.x1 - 1;
}

// The one slot a text drawn at (x, y) is kept in: the check before every
// text looks at one slot only.
DrawnText& slot_of(int x, int y)
{
    const unsigned place = static_cast<unsigned>(x) * 31u + static_cast<unsigned>(y) * 7u;
    return screen.drawn[place % std::size(screen.drawn)];
}

// True when the text stands drawn at (x, y) in the current font, colour
// and rule, untouched since.
bool text_standing(int x, int y, int font, const char* text, int length)
{
    const DrawnText& d = slot_of(x, y);
    return d.x1 <= d.x2 && d.x1 == x && d.y1 == y && d.length == length && d.font == font &&
           d.color == screen.color && d.rule == screen.rule && memcmp(d.text, text, static_cast<size_t>(length)) == 0;
}

int word_at(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Orders a rectangle's corners and cuts it to the screen; it may come out empty.
void clip_to_screen(int* x1, int* y1, int* x2, int* y2)
{
    if (*x1 > *x2) std::swap(*x1, *x2);
    if (*y1 > *y2) std::swap(*y1, *y2);
    *x1 = std::max(*x1, 0);
    *y1 = std::max(*y1, 0);
    *x2 = std::min(*x2, SCREEN_WIDTH - 1);
    *y2 = std::min(*y2, SCREEN_HEIGHT - 1);
}

// A line to a point far off the screen (a course line running off the map)
// is first cut, along the line, to a box around the screen, so that drawing
// it walks a few thousand pixels, not millions. False when it misses the box.
bool clip_far_line(int64_t* x1, int64_t* y1, int64_t* x2, int64_t* y2)
{
    const double lo[2] = {-1024.0, -1024.0}, hi[2] = {SCREEN_WIDTH + 1024.0, SCREEN_HEIGHT + 1024.0};
    const double p0[2] = {static_cast<double>(*x1), static_cast<double>(*y1)};
    const double d[2] = {static_cast<double>(*x2) - p0[0], static_cast<double>(*y2) - p0[1]};
    double t0 = 0.0, t1 = 1.0;
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (p0[axis] < lo[axis] || p0[axis] > hi[axis]) return false;
            continue;
        }
        double ta = (lo[axis] - p0[axis]) / d[axis], tb = (hi[axis] - p0[axis]) / d[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    if (t1 < 1.0) {
        *x2 = static_cast<int64_t>(std::lround(p0[0] + t1 * d[0]));
        *y2 = static_cast<int64_t>(std::lround(p0[1] + t1 * d[1]));
    }
    if (t0 > 0.0) {
        *x1 = static_cast<int64_t>(std::lround(p0[0] + t0 * d[0]));
        *y1 = static_cast<int64_t>(std::lround(p0[1] + t0 * d[1]));
    }
    return true;
}
}  // namespace

bool gfx_init(int)
{
    std::memset(screen.pixels, 0, sizeof screen.pixels);
    for (DrawnText& d : screen.drawn) d.x2 = d.x1 - 1;
    screen.color = COLOR_BLACK;
    screen.rule = RULE_REPLACE;
    screen.lineStyle = 0xFFFF;
    screen.font = FONT_SMALL;
    gfx_cursor_reset();
    return true;
}

void gfx_shutdown(int) {}

void gfx_color(int color) { screen.color = color & 1; }
int gfx_get_color() { return screen.color; }
int gfx_rule_set(int rule)
{
    int previous = screen.rule;
    screen.rule = rule;
    return previous;
}
int gfx_get_rule() { return screen.rule; }
void gfx_line_style(uint16_t pattern) { screen.lineStyle = pattern; }

void gfx_font(int font) { screen.font = font_face(font).id; }
int gfx_get_font() { return screen.font; }
int gfx_font_cell_width(int font) { return font_face(font).width; }
int gfx_font_cell_height(int font) { return font_face(font).height; }
int gfx_text_width(const char* text) { return font_face(screen.font).width * static_cast<int>(std::strlen(text)); }
int gfx_font_height() { return font_face(screen.font).height; }

void gfx_text(int x, int y, const char* text)
{
    const FontFace& face = font_face(screen.font);
    log_line("text %d %d %s c%d r%d %s", x, y, font_name(face.id), screen.color, screen.rule, text);
    const size_t length = strlen(text);
    if (length == 0) return;
    // Every rule but exclusive-or paints the glyph cells whole, whatever was
    // under them, so the same text drawn again over itself changes nothing.
    const bool opaque = screen.rule != RULE_XOR;
    const bool kept = opaque && length <= DrawnText::LONGEST;
    if (kept && text_standing(x, y, face.id, text, static_cast<int>(length))) return;
    const int right = x + static_cast<int>(std::min<size_t>(length, SCREEN_WIDTH)) * face.width - 1;
    texts_covered(x, y, right, y + face.height - 1);
    if (kept) {
        DrawnText& d = slot_of(x, y);
        d.x1 = x;
        d.y1 = y;
        d.x2 = right;
        d.y2 = y + face.height - 1;
        d.font = face.id;
        d.color = screen.color;
        d.rule = screen.rule;
        d.length = static_cast<int>(length);
        memcpy(d.text, text, length);
    }
    // Glyph cells are opaque under the replace and text rules: colour 1 is a
    // black glyph on white, colour 0 a white glyph on black.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c, x += face.width) {
        if (x >= SCREEN_WIDTH) break;
        const uint8_t* glyph = face.glyphs + static_cast<size_t>(*c) * face.height * face.bytesPerRow;
        // A glyph wholly on the screen (every readout, every status line)
        // is written eight pixels at a time, the rule chosen once.
        if (x >= 0 && x + face.width <= SCREEN_WIDTH && y >= 0 && y + face.height <= SCREEN_HEIGHT) {
            const bool xorRule = screen.rule == RULE_XOR;
            if (xorRule && !screen.color) continue;
            const bool flip = !xorRule && (screen.rule == RULE_INVERT ? screen.color != 0 : screen.color == 0);
            const uint64_t flipBits = flip ? 0x0101010101010101ull : 0;
            for (int row = 0; row < face.height; ++row) {
                const uint8_t* bits = glyph + row * face.bytesPerRow;
                uint8_t* out = screen.pixels + (y + row) * SCREEN_WIDTH + x;
                for (int col = 0; col < face.width; col += 8) {
                    const size_t n = static_cast<size_t>(std::min(8, face.width - col));
                    uint64_t pixels = PIXEL_BYTES.of[bits[col / 8]] ^ flipBits;
                    if (xorRule) {
                        uint64_t under = 0;
                        memcpy(&under, out + col, n);
                        pixels ^= under;
                    }
                    memcpy(out + col, &pixels, n);
                }
            }
            continue;
        }
        for (int row = 0; row < face.height; ++row) {
            const uint8_t* bits = glyph + row * face.bytesPerRow;
            unsigned rowBits = face.bytesPerRow == 2 ? (bits[0] << 8 | bits[1]) : (bits[0] << 8);
            for (int col = 0; col < face.width; ++col) {
                int on = (rowBits >> (15 - col)) & 1;
                switch (screen.rule) {
                case RULE_XOR:
                    if (on && screen.color) put_bit(x + col, y + row, 1, RULE_XOR);
                    break;
                case RULE_INVERT: put_bit(x + col, y + row, screen.color ? !on : on, RULE_REPLACE); break;
                default: put_bit(x + col, y + row, screen.color ? on : !on, RULE_REPLACE); break;
                }
            }
        }
    }
}

void gfx_point(int x, int y)
{
    log_line("point %d %d c%d r%d", x, y, screen.color, screen.rule);
    texts_covered(x, y, x, y);
    plot(x, y);
}

void gfx_line(int x1, int y1, int x2, int y2)
{
    log_line("line %d %d %d %d c%d r%d", x1, y1, x2, y2, screen.color, screen.rule);
    texts_covered(x1, y1, x2, y2);
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (!clip_far_line(&ax, &ay, &bx, &by)) return;
    int64_t dx = ax < bx ? bx - ax : ax - bx, dy = -(ay < by ? by - ay : ay - by);
    int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int64_t err = dx + dy;
    unsigned step = 0;
    for (;;) {
        if (screen.lineStyle & (0x8000 >> (step++ & 15))) plot(static_cast<int>(ax), static_cast<int>(ay));
        if (ax == bx && ay == by) break;
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

void gfx_rect(int x1, int y1, int x2, int y2)
{
    log_line("rect %d %d %d %d c%d r%d", x1, y1, x2, y2, screen.color, screen.rule);
    texts_covered(x1, y1, x2, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Only the part of each edge on the screen is walked.
    for (int x = std::max(x1, 0); x <= std::min(x2, SCREEN_WIDTH - 1); ++x) {
        plot(x, y1);
        if (y2 != y1) plot(x, y2);
    }
    for (int y = std::max(y1 + 1, 0); y < std::min(y2, SCREEN_HEIGHT); ++y) {
        plot(x1, y);
        if (x2 != x1) plot(x2, y);
    }
}

void gfx_fill_rect(int x1, int y1, int x2, int y2, int color)
{
    log_line("fill %d %d %d %d c%d", x1, y1, x2, y2, color & 1);
    texts_covered(x1, y1, x2, y2);
    clip_to_screen(&x1, &y1, &x2, &y2);
    for (int y = y1; y <= y2; ++y)
        if (x1 <= x2) std::memset(screen.pixels + y * SCREEN_WIDTH + x1, color & 1, static_cast<size_t>(x2 - x1 + 1));
    screen.color = COLOR_BLACK;
    screen.rule = RULE_REPLACE;
}

size_t gfx_image_size(int width, int height)
{
    return 8 + static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
}

namespace {

#if defined(__x86_64__)
// Thirty-two pixels a store, on a processor that has the instructions: each
// source byte is spread over eight pixel bytes, and each pixel byte keeps
// its own bit of it, the leftmost pixel the top bit.
struct WideRule {
    __m256i bit, one, flip;
    bool xorRule;
};

__attribute__((target("avx2"))) inline void put_thirty_two(__m256i* at, __m256i spreadBytes, const WideRule& w)
{
    const __m256i pixels = _mm256_min_epu8(_mm256_and_si256(spreadBytes, w.bit), w.one);
    _mm256_storeu_si256(at, _mm256_xor_si256(pixels, w.xorRule ? _mm256_loadu_si256(at) : w.flip));
}

// Eight source bytes a turn, then four; returns the first source byte left
// for the table.
__attribute__((target("avx2"))) int put_bytes_wide(uint8_t* p, const uint8_t* src, int b, int end, int rule)
{
    const __m256i low = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                         2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i high = _mm256_add_epi8(low, _mm256_set1_epi8(4));
    const __m256i one = _mm256_set1_epi8(1);
    const WideRule w{_mm256_set1_epi64x(0x0102040810204080), one,
                     rule == RULE_INVERT ? one : _mm256_setzero_si256(), rule == RULE_XOR};
    for (; b + 8 <= end; b += 8, p += 64) {
        int64_t eight;
        std::memcpy(&eight, src + b, 8);
        const __m256i bytes = _mm256_set1_epi64x(eight);
        __m256i* at = reinterpret_cast<__m256i*>(p);
        put_thirty_two(at, _mm256_shuffle_epi8(bytes, low), w);
        put_thirty_two(at + 1, _mm256_shuffle_epi8(bytes, high), w);
    }
    for (; b + 4 <= end; b += 4, p += 32) {
        int32_t four;
        std::memcpy(&four, src + b, 4);
        put_thirty_two(reinterpret_cast<__m256i*>(p), _mm256_shuffle_epi8(_mm256_set1_epi32(four), low), w);
    }
    return b;
}
#endif

// The whole source bytes first .. end - 1 of a row, eight pixels each,
// written at once under the rule.
void put_bytes(uint8_t* p, const uint8_t* src, int first, int end, int rule)
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && end - first >= 4) {
        const int b = put_bytes_wide(p, src, first, end, rule);
        p += 8 * (b - first);
        first = b;
    }
#endif
    if (rule == RULE_XOR) {
        for (int b = first; b < end; ++b, p += 8) {
            uint64_t was;
            std::memcpy(&was, p, 8);
            was ^= PIXEL_BYTES.of[src[b]];
            std::memcpy(p, &was, 8);
        }
        return;
    }
    const uint64_t flip = rule == RULE_INVERT ? 0x0101010101010101u : 0;
    // Sixteen pixels a store where the row allows.
    using Sixteen = uint64_t __attribute__((vector_size(16)));
    int b = first;
    for (; b + 2 <= end; b += 2, p += 16) {
        const Sixteen pixels = {PIXEL_BYTES.of[src[b]] ^ flip, PIXEL_BYTES.of[src[b + 1]] ^ flip};
        std::memcpy(p, &pixels, 16);
    }
    for (; b < end; ++b, p += 8) {
        uint64_t eight = PIXEL_BYTES.of[src[b]] ^ flip;
        std::memcpy(p, &eight, 8);
    }
}
}  // namespace

void gfx_put_image(int x, int y, const uint8_t* image)
{
    int width = word_at(image + 4), height = word_at(image + 6);
    log_line("image %d %d %d %d r%d", x, y, width, height, screen.rule);
    if (width > 0 && height > 0) texts_covered(x, y, x + width - 1, y + height - 1);
    int stride = (width + 7) / 8;
    const uint8_t* rows = image + 8;
    // The columns on the screen, and of them the whole source bytes, which
    // go eight pixels at a time; the few at the edges go one by one.
    int cFirst = std::max(0, -x), cEnd = std::min(width, SCREEN_WIDTH - x);
    int byteFirst = (cFirst + 7) / 8, byteEnd = std::max(byteFirst, cEnd / 8);
    for (int r = 0; r < height; ++r) {
        if (y + r < 0 || y + r >= SCREEN_HEIGHT) continue;
        const uint8_t* src = rows + r * stride;
        auto one = [&](int c) { put_bit(x + c, y + r, (src[c / 8] >> (7 - c % 8)) & 1, screen.rule); };
        for (int c = cFirst; c < std::min(cEnd, byteFirst * 8); ++c) one(c);
        uint8_t* line = screen.pixels + (y + r) * SCREEN_WIDTH;
        put_bytes(line + x + 8 * byteFirst, src, byteFirst, byteEnd, screen.rule);
        for (int c = std::max(cFirst, byteEnd * 8); c < cEnd; ++c) one(c);
    }
}

std::vector<uint8_t> gfx_get_image(int x1, int y1, int x2, int y2)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int width = x2 - x1 + 1, height = y2 - y1 + 1;
    std::vector<uint8_t> image(gfx_image_size(width, height), 0);
    image[0] = 1;
    image[2] = 1;
    image[4] = static_cast<uint8_t>(width);
    image[5] = static_cast<uint8_t>(width >> 8);
    image[6] = static_cast<uint8_t>(height);
    image[7] = static_cast<uint8_t>(height >> 8);
    int stride = (width + 7) / 8;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (gfx_pixel(x1 + c, y1 + r)) image[8 + r * stride + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    return image;
}

void gfx_scroll_region(int direction, int distance, int fill, int x1, int y1, int x2, int y2)
{
    log_line("scroll %d %d %d %d %d %d %d", direction, distance, fill, x1, y1, x2, y2);
    texts_covered(x1, y1, x2, y2);
    clip_to_screen(&x1, &y1, &x2, &y2);
    if (x1 > x2 || y1 > y2 || distance <= 0) return;
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    distance = std::min(distance, std::max(w, h));
    int dx = direction == SCROLL_LEFT ? -distance : direction == SCROLL_RIGHT ? distance : 0;
    int dy = direction == SCROLL_UP ? -distance : direction == SCROLL_DOWN ? distance : 0;
    // Row by row, in place: a row takes the part of its source row that lies
    // inside the region and the fill elsewhere. The rows go in the order that
    // reads each source row before it is overwritten. The monitor scrolls
    // once a sentence, so a pixel at a time was too slow for a fast receiver.
    const uint8_t blank = static_cast<uint8_t>(fill & 1);
    const int c0 = std::max(0, dx), c1 = std::min(w, w + dx);   // the columns whose source is inside
    for (int i = 0; i < h; ++i) {
        const int r = dy > 0 ? h - 1 - i : i, sr = r - dy;
        uint8_t* row = screen.pixels + (y1 + r) * SCREEN_WIDTH + x1;
        if (sr < 0 || sr >= h || c0 >= c1) {
            std::memset(row, blank, static_cast<size_t>(w));
            continue;
        }
        std::memmove(row + c0, screen.pixels + (y1 + sr) * SCREEN_WIDTH + x1 + c0 - dx, static_cast<size_t>(c1 - c0));
        std::memset(row, blank, static_cast<size_t>(c0));
        std::memset(row + c1, blank, static_cast<size_t>(w - c1));
    }
}

const uint8_t* gfx_framebuffer() { return screen.pixels; }
int gfx_pixel(int x, int y) { return inside(x, y) ? screen.pixels[y * SCREEN_WIDTH + x] : 0; }

void gfx_log_enable(bool on) { screen.logging = on; }
const std::vector<std::string>& gfx_log() { return screen.log; }
void gfx_log_clear() { screen.log.clear(); }

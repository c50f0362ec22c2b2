// Symbols and labels of a chart: placed without overlapping, drawn in the
// screen's own bitmap fonts so they stay crisp at one bit.
#include "map/chart_marks.h"

#include <algorithm>
#include <cmath>

#include "platform/screen/cp437.h"
#include "platform/screen/fonts.h"

namespace {

constexpr int SMALL_FONT = 0x0808, LARGE_FONT = 0x0A0B;
// Grid cells the marks are kept in, so a new mark meets only its neighbours.
constexpr int CELL = 64;
// White kept round a text, so it reads over lines and patterns.
constexpr int HALO = 1;

// The letters of Latin Extended-A (U+0100..U+017F) without their marks: the
// code page has few of them, and "Sibenik" reads where "S?benik" does not.
constexpr char LATIN_EXTENDED_A[] = "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlL"
                                    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// Symbols, '#' ink and '.' cleared, CHART_SYMBOL_SIDE a side.
const char* const SYMBOL_ROWS[][CHART_SYMBOL_SIDE] = {
    // buoy: a ring round its point
    {"...###...", ".##...##.", ".#.....#.", "#.......#", "#...#...#", "#.......#", ".#.....#.", ".##...##.",
     "...###..."},
    // beacon: a triangle on a post
    {"....#....", "...#.#...", "..#...#..", ".#.....#.", "#########", "....#....", "....#....", "....#....",
     "...###..."},
    // light: a star of rays
    {"....#....", ".#..#..#.", "..#.#.#..", "...###...", "#########", "...###...", "..#.#.#..", ".#..#..#.",
     "....#...."},
    // dot
    {".........", ".........", "...###...", "..#####..", "..#####..", "..#####..", "...###...", ".........",
     "........."},
    // town: a square with its centre
    {".........", ".#######.", ".#.....#.", ".#.....#.", ".#..#..#.", ".#.....#.", ".#.....#.", ".#######.",
     "........."},
};

int64_t cell_key(int cx, int cy) { return (static_cast<int64_t>(cy) << 32) ^ static_cast<uint32_t>(cx); }

bool overlaps(const ChartBox& a, const ChartBox& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

template <typename F>
void each_cell(const ChartBox& b, F f)
{
    for (int cy = b.y0 / CELL; cy <= (b.y1 - 1) / CELL; ++cy)
        for (int cx = b.x0 / CELL; cx <= (b.x1 - 1) / CELL; ++cx) f(cell_key(cx, cy));
}

// Takes the box when it is on the chart and every mark it overlaps is of a
// later rule; those give way.
bool place(ChartMarks* m, ChartMark mark)
{
    const ChartBox& b = mark.box;
    if (b.x0 < 0 || b.y0 < 0 || b.x1 > m->width || b.y1 > m->height) return false;
    std::vector<size_t> beaten;
    bool room = true;
    each_cell(b, [&](int64_t key) {
        auto found = m->cells.find(key);
        if (found == m->cells.end() || !room) return;
        for (size_t i : found->second) {
            const ChartMark& other = m->marks[i];
            if (!other.alive || !overlaps(other.box, b)) continue;
            if (other.priority <= mark.priority) room = false;
            else beaten.push_back(i);
        }
    });
    if (!room) return false;
    for (size_t i : beaten) m->marks[i].alive = false;
    const size_t index = m->marks.size();
    m->marks.push_back(std::move(mark));
    each_cell(b, [&](int64_t key) { m->cells[key].push_back(index); });
    return true;
}

void put_bit(ChartBits* bits, int x, int y, bool ink)
{
    if (x < 0 || x >= bits->width || y < bits->top || y >= bits->top + bits->height) return;
    uint8_t* byte = bits->data + static_cast<size_t>(y - bits->top) * bits->stride + x / 8;
    // The drawing library keeps its one-bit pixels in the machine's order
    // within 32-bit words: on a little-endian host the leftmost is bit 0.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const auto bit = static_cast<uint8_t>(1u << (x % 8));
#else
    const auto bit = static_cast<uint8_t>(0x80u >> (x % 8));
#endif
    *byte = ink ? (*byte | bit) : (*byte & static_cast<uint8_t>(~bit));
}

}  // namespace

std::string chart_text_cp437(const std::string& utf8)
{
    std::string out;
    for (char32_t c : utf8_characters(utf8)) {
        int byte = cp437_from_unicode(c);
        if (byte < 0 && c >= 0x100 && c < 0x180) byte = LATIN_EXTENDED_A[c - 0x100];
        // Control characters have glyphs of their own in the code page,
        // which a name never means.
        if (byte < 0x20 || byte == 0x7F) byte = '?';
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

int chart_font(bool large) { return large ? LARGE_FONT : SMALL_FONT; }

bool chart_place_symbol(ChartMarks* m, ChartSymbol symbol, double x, double y, int priority)
{
    ChartMark mark;
    mark.symbolMark = true;
    mark.symbol = symbol;
    mark.priority = priority;
    mark.x = static_cast<int>(std::floor(x)) - CHART_SYMBOL_SIDE / 2;
    mark.y = static_cast<int>(std::floor(y)) - CHART_SYMBOL_SIDE / 2;
    mark.box = {mark.x, mark.y, mark.x + CHART_SYMBOL_SIDE, mark.y + CHART_SYMBOL_SIDE};
    return place(m, mark);
}

bool chart_place_text(ChartMarks* m, const std::string& cp437, int font, double x, double y, bool beside,
                      int priority)
{
    if (cp437.empty()) return false;
    const FontFace& face = font_face(font);
    const int w = face.width * static_cast<int>(cp437.size()), h = face.height;
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    const int gap = CHART_SYMBOL_SIDE / 2 + 2;
    struct Offset {
        int dx, dy;
    };
    // Top-left corners to try, in order of preference.
    std::vector<Offset> tries;
    if (beside)
        tries = {{gap, -h / 2}, {-gap - w, -h / 2}, {-w / 2, -gap - h}, {-w / 2, gap}};
    else
        tries = {{-w / 2, -h / 2}, {-w / 2, -h / 2 - h - 2 * HALO}, {-w / 2, h - h / 2 + 2 * HALO}};
    for (const Offset& o : tries) {
        ChartMark mark;
        mark.text = cp437;
        mark.font = face.id;
        mark.priority = priority;
        mark.x = px + o.dx;
        mark.y = py + o.dy;
        mark.box = {mark.x - HALO, mark.y - HALO, mark.x + w + HALO, mark.y + h + HALO};
        if (place(m, mark)) return true;
    }
    return false;
}

void chart_marks_draw(const ChartMarks& m, ChartBits* bits)
{
    for (const ChartMark& mark : m.marks) {
        if (!mark.alive || mark.box.y1 <= bits->top || mark.box.y0 >= bits->top + bits->height) continue;
        for (int y = mark.box.y0; y < mark.box.y1; ++y)
            for (int x = mark.box.x0; x < mark.box.x1; ++x) put_bit(bits, x, y, false);
        if (mark.symbolMark) {
            const auto& rows = SYMBOL_ROWS[static_cast<int>(mark.symbol)];
            for (int r = 0; r < CHART_SYMBOL_SIDE; ++r)
                for (int c = 0; c < CHART_SYMBOL_SIDE; ++c)
                    if (rows[r][c] == '#') put_bit(bits, mark.x + c, mark.y + r, true);
            continue;
        }
        const FontFace& face = font_face(mark.font);
        for (size_t i = 0; i < mark.text.size(); ++i) {
            const uint8_t* glyph = face.glyphs + static_cast<size_t>(static_cast<unsigned char>(mark.text[i])) *
                                                     face.height * face.bytesPerRow;
            const int gx = mark.x + static_cast<int>(i) * face.width;
            for (int r = 0; r < face.height; ++r) {
                const uint8_t* row = glyph + r * face.bytesPerRow;
                const unsigned bitsRow = face.bytesPerRow == 2 ? (row[0] << 8 | row[1]) : (row[0] << 8);
                for (int c = 0; c < face.width; ++c)
                    if (bitsRow & (0x8000u >> c)) put_bit(bits, gx + c, mark.y + r, true);
            }
        }
    }
}

size_t chart_marks_count(const ChartMarks& m)
{
    return static_cast<size_t>(std::count_if(m.marks.begin(), m.marks.end(), [](const ChartMark& k) { return k.alive; }));
}

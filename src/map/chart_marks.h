// What a chart shows on top of its lines and fills: symbols and text in the
// program's own bitmap fonts, each in a box no other mark overlaps. Marks
// are placed as the features stream past: a mark that would overlap one
// placed earlier is dropped, unless it comes from an earlier rule of the
// style (a place name before a sounding), which then takes the place of
// those it overlaps. So only the marks on the chart are held, however many
// features the data has.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "map/chart_style.h"

// Rows [top, top + height) of the chart being drawn, one bit a pixel in the
// drawing library's order (see chart_bit_index), 1 ink.
struct ChartBits {
    uint8_t* data = nullptr;
    int stride = 0;   // bytes a row
    int width = 0, top = 0, height = 0;
};

struct ChartBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // map pixels, x1 and y1 past the box
};

struct ChartMark {
    ChartBox box;
    int priority = 0;   // the rule's place in the style: lower wins
    bool symbolMark = false;
    ChartSymbol symbol = ChartSymbol::Dot;
    std::string text;   // code page 437
    int font = 0;
    int x = 0, y = 0;   // the top-left of the symbol or of the text
    bool alive = true;
};

struct ChartMarks {
    int width = 0, height = 0;   // the chart's size: marks stay wholly on it
    std::vector<ChartMark> marks;
    std::unordered_map<int64_t, std::vector<size_t>> cells;   // marks by grid cell of their box
};

// Side of a symbol, centred on its point.
constexpr int CHART_SYMBOL_SIDE = 9;

// A text as the fonts hold it: UTF-8 to code page 437, '?' for what it lacks.
std::string chart_text_cp437(const std::string& utf8);
// The font of a label: the small or the large screen font.
int chart_font(bool large);

// Places a symbol centred on (x, y); false when there is no room.
bool chart_place_symbol(ChartMarks* m, ChartSymbol symbol, double x, double y, int priority);
// Places a text near (x, y): centred on it, or beside it when it stands for
// a point with a symbol (then right, left, above, below, the first with room).
bool chart_place_text(ChartMarks* m, const std::string& cp437, int font, double x, double y, bool beside,
                      int priority);
// Draws the marks that reach into the rows of bits, each on a cleared box.
void chart_marks_draw(const ChartMarks& m, ChartBits* bits);
// The placed marks' count.
size_t chart_marks_count(const ChartMarks& m);

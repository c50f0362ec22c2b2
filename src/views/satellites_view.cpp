// Satellites view: the receiver's satellite picture. On the left the
// selection mode, fix dimension and the three dilutions of precision; in the
// middle a sky plot with every satellite in view placed by azimuth and
// elevation (North up, East right, zenith at the centre); on the right twelve
// channels, each with the satellite's number, two status letters from the
// channel report and a bar for its signal-to-noise ratio. Satellites used in
// the solution are numbered white on black. GPS satellites are shown by their
// number, the others with their constellation's letter (satellite_label).
// When more satellites are in view than there are channels, the channels show
// the used ones first, then the strongest.
//
// The screen is slow to draw, so the view remembers what it drew
// (SatViewState) and a refresh redraws only what changed. Erasing relies on
// opaque text cells: two blanks in colour 1 remove a two-character text.
#include "views/satellites_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numbers>
#include <vector>

#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "views/views_register.h"

namespace {
// Sky plot.
constexpr int SKY_X = 235, SKY_Y = 90;
constexpr int HORIZON_RADIUS = 65, INNER_RADIUS = 32;
constexpr int SKY_LEFT = 170, SKY_TOP = 25, SKY_RIGHT = 300, SKY_BOTTOM = 155;

// DOP block, in the large font.
constexpr int DOP_X = 0, DOP_Y = 50;

// Channel panel.
constexpr int PANEL_LEFT = 325, PANEL_TOP = 14, PANEL_RIGHT = 618, PANEL_BOTTOM = 138;
constexpr int CHANNEL_X = 330, CHANNEL_STEP = 24, BASE_Y = 136;

constexpr uint8_t NOT_DRAWN = 0xFF;
constexpr int PLOT_LABEL_CHARS = 4, CHANNEL_LABEL_CHARS = 3;   // a channel's column is three characters wide
constexpr int SNR_FULL = 65;   // the SNR that fills the bar; above it no bar at all

// Status letters by code: bit 1 of the quality gives the "E", bit 2 the "T".
const char* const STATUS_LETTERS[] = {"  ", " E", "T ", "TE"};

SatViewState* state_of(AppContext* ctx) { return static_cast<SatViewState*>(ctx->currentView->privateData); }

int channel_x(int channel) { return CHANNEL_X + CHANNEL_STEP * channel; }

// The channel panel's rows, from the small font's metrics.
struct PanelRows {
    int number;     // satellite number above the bar
    int status;     // status letters
    int barBottom;  // lowest row of the bar
    int barHeight;  // rows of a full bar
    int barWidth;
};

PanelRows panel_rows(const AppContext* ctx)
{
    const int lineHeight = ctx->lineHeight, charWidth = ctx->charWidth;
    PanelRows rows;
    rows.number = BASE_Y - (2 * lineHeight + 1);
    rows.status = BASE_Y - lineHeight / 2 - 3;
    rows.barBottom = rows.number - 3;
    rows.barHeight = 120 - (2 * lineHeight + 1) - 4;
    rows.barWidth = 2 * charWidth;
    return rows;
}

// Top-left corner of a satellite's label, centred on its place in the sky
// plot: radius 0 at the zenith, the horizon circle at elevation 0.
void label_position(const AppContext* ctx, const SkySatellite& sat, int length, int* x, int* y)
{
    const double rho = (90 - sat.elevation) / 90.0 * HORIZON_RADIUS;
    const double a = (sat.azimuth - 90) * std::numbers::pi / 180;   // azimuth 0 points up
    *x = static_cast<int>(rho * std::cos(a) + SKY_X - length * ctx->charWidth / 2);
    *y = static_cast<int>(rho * std::sin(a) + SKY_Y - ctx->lineHeight / 2);
}

void draw_text(int x, int y, const char* text, int color)
{
    gfx_color(color);
    gfx_text(x, y, text);
}

// Blanks over a text of that many characters (text cells are opaque).
void erase_text(int x, int y, int length)
{
    static const char BLANKS[] = "        ";
    draw_text(x, y, BLANKS + (sizeof BLANKS - 1 - static_cast<size_t>(length)), COLOR_BLACK);
}

// The compass letters' cells: a crowded plot keeps its labels off them.
void compass_cells(const AppContext* ctx, PlotLabel cells[4])
{
    const int lineHeight = ctx->lineHeight, charWidth = ctx->charWidth;
    const int16_t at[4][2] = {
        {static_cast<int16_t>(SKY_X - charWidth / 2), static_cast<int16_t>(SKY_TOP - lineHeight - 4)},
        {static_cast<int16_t>(SKY_X - charWidth / 2), static_cast<int16_t>(SKY_BOTTOM + 4)},
        {static_cast<int16_t>(SKY_LEFT - charWidth - 5), static_cast<int16_t>(SKY_Y - lineHeight / 2)},
        {static_cast<int16_t>(SKY_RIGHT + 4), static_cast<int16_t>(SKY_Y - lineHeight / 2)},
    };
    for (int i = 0; i < 4; ++i) cells[i] = PlotLabel{at[i][0], at[i][1], COLOR_BLACK, 0, 0, 1};
}

// The circles, the centre dot and the compass letters, in colour 1.
void draw_plot_frame(const AppContext* ctx)
{
    gfx_rule_set(RULE_TEXT);   // a fill leaves the replace rule
    gfx_color(COLOR_BLACK);
    draw_circle(HORIZON_RADIUS, SKY_X, SKY_Y);
    draw_circle(INNER_RADIUS, SKY_X, SKY_Y);
    gfx_point(SKY_X, SKY_Y);
    PlotLabel cells[4];
    compass_cells(ctx, cells);
    const char* const letters[4] = {"N", "S", "W", "E"};
    for (int i = 0; i < 4; ++i) gfx_text(cells[i].x, cells[i].y, letters[i]);
}

int16_t satellites_draw(AppContext* ctx)
{
    SatViewState* state = state_of(ctx);
    const int oldRule = gfx_rule_set(RULE_TEXT);
    gfx_font(FONT_SMALL);
    gfx_color(COLOR_BLACK);

    gfx_fill_rect(SKY_LEFT, SKY_TOP, SKY_RIGHT, SKY_BOTTOM, COLOR_WHITE);
    draw_plot_frame(ctx);

    state->labelCount = 0;
    state->markCount = 0;
    state->crowded = false;
    for (int i = 0; i < SAT_CHANNELS; ++i) {
        state->channels[i].filled = 0;
        char text[8];
        snprintf(text, sizeof text, "%2d", i + 1);
        gfx_text(channel_x(i), BASE_Y + 10, text);
    }
    gfx_rect(PANEL_LEFT, PANEL_TOP, PANEL_RIGHT, PANEL_BOTTOM);
    gfx_text(440, 161, "Channels");

    state->pdop = state->hdop = state->vdop = 0.0f;
    state->selectionMode = static_cast<char>(NOT_DRAWN);
    state->fixDimension = NOT_DRAWN;
    gfx_rule_set(oldRule);
    return 1;
}

// Mode, fix dimension and the three DOPs, each line only when its value
// changed. Every variant of a line is as wide as the longest, so a new text
// covers the old one.
void draw_dop_block(const DopStatus& dop, SatViewState* state)
{
    gfx_font(FONT_LARGE);
    gfx_color(COLOR_BLACK);
    const int step = gfx_font_height() + 2;
    char text[32];
    if (dop.selectionMode != state->selectionMode) {
        snprintf(text, sizeof text, "Mode: %s", dop.selectionMode == 'A' ? "Automatic" : "Manual   ");
        gfx_text(DOP_X, DOP_Y, text);
        state->selectionMode = dop.selectionMode;
    }
    if (dop.fixDimension != state->fixDimension) {
        snprintf(text, sizeof text, " Fix: %s", dop.fixDimension == 1 ? "None" : dop.fixDimension == 2 ? "2D  " : "3D  ");
        gfx_text(DOP_X, DOP_Y + step, text);
        state->fixDimension = dop.fixDimension;
    }
    struct DopLine {
        const char* format;
        float value;
        float* shown;
    };
    const DopLine lines[] = {
        {"PDOP: %5.2f", dop.pdop, &state->pdop},
        {"HDOP: %5.2f", dop.hdop, &state->hdop},
        {"VDOP: %5.2f", dop.vdop, &state->vdop},
    };
    int y = DOP_Y + 2 * step;
    for (const DopLine& line : lines) {
        if (line.value != *line.shown) {
            // A DOP the receiver left empty is unknown, not 0.
            if (line.value == DOP_UNKNOWN) snprintf(text, sizeof text, "%.4s:    --", line.format);
            else snprintf(text, sizeof text, line.format, line.value);
            gfx_text(DOP_X, y, text);
            *line.shown = line.value;
        }
        y += step;
    }
}

// A satellite's label as it is to be drawn now.
struct Placement {
    const SkySatellite* sat;
    PlotLabel label;
    char text[SAT_LABEL_CHARS];
};

bool labels_overlap(const PlotLabel& a, const PlotLabel& b, const AppContext* ctx)
{
    const int cw = ctx->charWidth;
    return a.x < b.x + b.length * cw && b.x < a.x + a.length * cw && std::abs(a.y - b.y) < ctx->lineHeight;
}

bool same_satellite(const PlotLabel& label, const SkySatellite& sat)
{
    return label.system == sat.system && label.number == sat.number;
}

void draw_bar(int x, const PanelRows& rows, int snr)
{
    int16_t h = 0;
    if (snr <= SNR_FULL) h = static_cast<int16_t>((rows.barHeight * ((snr * 256) / SNR_FULL)) >> 8);
    const int right = x + rows.barWidth - 1;
    gfx_fill_rect(x, rows.barBottom - h, right, rows.barBottom, COLOR_BLACK);
    gfx_fill_rect(x, rows.barBottom - rows.barHeight, right, rows.barBottom - h, COLOR_WHITE);
}

// The satellites (indexes into the sky in view) the channels show: all of
// them in arrival order when they fit, else the used ones first, then the
// strongest.
int choose_channels(const SkyModel* sky, int* chosen)
{
    const int count = sky_in_view_count(sky);
    auto before = [sky](int a, int b) {
        const SkySatellite &x = sky_in_view(sky, a), &y = sky_in_view(sky, b);
        const bool xUsed = sky_is_used(sky, x), yUsed = sky_is_used(sky, y);
        if (xUsed != yUsed) return xUsed;
        return x.snr > y.snr;
    };
    // Insertion into the chosen few keeps arrival order among equals.
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        if (count <= SAT_CHANNELS) {
            chosen[shown++] = i;
            continue;
        }
        int at = shown;
        while (at > 0 && before(i, chosen[at - 1])) --at;
        if (at >= SAT_CHANNELS) continue;
        if (shown < SAT_CHANNELS) ++shown;
        for (int k = shown - 1; k > at; --k) chosen[k] = chosen[k - 1];
        chosen[at] = i;
    }
    return shown;
}

// Draws a plot label when it is new, moved, recoloured or was hit by an
// erase; remembers it either way.
void plot_label(const Placement& p, const SatViewState* old, const PlotLabel* erased, int erasedCount,
                const AppContext* ctx)
{
    const PlotLabel* before = nullptr;
    for (int i = 0; i < old->labelCount && !before; ++i)
        if (same_satellite(old->labels[i], *p.sat)) before = &old->labels[i];
    bool draw = !before || before->x != p.label.x || before->y != p.label.y || before->color != p.label.color ||
                before->length != p.label.length;
    for (int e = 0; e < erasedCount && !draw; ++e) draw = labels_overlap(p.label, erased[e], ctx);
    if (!draw) return;
    gfx_rule_set(RULE_TEXT);   // a bar's fill left the replace rule
    draw_text(p.label.x, p.label.y, p.text, p.label.color);
}

// The channel's bar, drawn again only when its SNR changed, and what the
// cell now shows.
void draw_channel_bar(ChannelCell& cell, int x, const PanelRows& rows, const SkySatellite& sat, bool wasEmpty)
{
    if (wasEmpty || sat.snr != cell.snr) {
        draw_bar(x, rows, sat.snr);
        cell.snr = sat.snr;
    }
    cell.system = sat.system;
    cell.number = sat.number;
    cell.filled = 1;
}

void draw_channel(AppContext* ctx, ChannelCell& cell, int channel, const SkySatellite& sat, int16_t color,
                  const PanelRows& rows)
{
    const bool wasEmpty = !cell.filled;
    const bool changed = wasEmpty || cell.system != sat.system || cell.number != sat.number;
    const int x = channel_x(channel);
    gfx_rule_set(RULE_TEXT);   // the previous bar's fill left the replace rule

    if (changed || cell.usedColor != color) {
        char text[SAT_LABEL_CHARS];
        satellite_label(sat, CHANNEL_LABEL_CHARS, text, sizeof text);
        const int length = static_cast<int>(strlen(text));
        if (!wasEmpty && cell.length > length) erase_text(x, rows.number, cell.length);
        draw_text(x, rows.number, text, color);
        cell.usedColor = color;
        cell.length = static_cast<uint8_t>(length);
    }

    // The channel report speaks of GPS satellites only.
    const bool reported = sat.system == SKY_GPS && sat.number < std::size(ctx->decoded.channelQuality.quality);
    const uint8_t status = reported ? (ctx->decoded.channelQuality.quality[sat.number] >> 1) & 3 : 0;
    if (wasEmpty || status != cell.status) {
        draw_text(x, rows.status, STATUS_LETTERS[status], COLOR_BLACK);
        cell.status = status;
    }

    draw_channel_bar(cell, x, rows, sat, wasEmpty);
}

void empty_channel(ChannelCell& cell, int channel, const PanelRows& rows)
{
    if (!cell.filled) return;
    gfx_rule_set(RULE_TEXT);
    const int x = channel_x(channel);
    erase_text(x, rows.number, cell.length);
    erase_text(x, rows.status, 2);
    gfx_fill_rect(x, rows.barBottom - rows.barHeight, x + rows.barWidth - 1, BASE_Y, COLOR_WHITE);
    cell.filled = 0;
}

// A crowded sky (more satellites than channels): a label of three or four
// characters would fill a channel's column and run into the next one's, and
// dozens of labels would pile on each other on the plot. So each channel
// shows the number in two characters over its bar and, on the status row,
// the constellation's letter (the channel report that the status letters
// come from speaks of GPS only); and the plot labels are kept apart: the
// used satellites are placed first, then those with a channel, then the
// strongest, each at its place or moved a little off it, and a label that
// finds no room is left out. A satellite whose label is moved or left out is
// marked by a small cross at its place.
//
// Everything a crowded plot shows may be drawn anywhere in this area, which
// the DOP block and the channel panel leave free.
constexpr int CROWDED_LEFT = 152, CROWDED_TOP = 13, CROWDED_RIGHT = 323, CROWDED_BOTTOM = 168;
constexpr int MOVE_RADIUS = 12;   // pixels a label may be moved off its place

struct Offset {
    int8_t dx, dy;
};

// The moves a label may make, nearest first (the place itself first).
const std::vector<Offset>& label_moves()
{
    static const std::vector<Offset> moves = [] {
        std::vector<Offset> out;
        for (int dy = -MOVE_RADIUS; dy <= MOVE_RADIUS; dy += 2)
            for (int dx = -MOVE_RADIUS; dx <= MOVE_RADIUS; dx += 4)
                if (dx * dx + dy * dy <= MOVE_RADIUS * MOVE_RADIUS)
                    out.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy)});
        std::stable_sort(out.begin(), out.end(), [](Offset a, Offset b) {
            return a.dx * a.dx + a.dy * a.dy < b.dx * b.dx + b.dy * b.dy;
        });
        return out;
    }();
    return moves;
}

// The point on the plot a satellite stands at.
void plot_point(const SkySatellite& sat, int* x, int* y)
{
    const double rho = (90 - sat.elevation) / 90.0 * HORIZON_RADIUS;
    const double a = (sat.azimuth - 90) * std::numbers::pi / 180;
    *x = static_cast<int>(std::lround(rho * std::cos(a) + SKY_X));
    *y = static_cast<int>(std::lround(rho * std::sin(a) + SKY_Y));
}

bool inside_crowded_area(const PlotLabel& l, const AppContext* ctx)
{
    return l.x >= CROWDED_LEFT && l.y >= CROWDED_TOP && l.x + l.length * ctx->charWidth - 1 <= CROWDED_RIGHT &&
           l.y + ctx->lineHeight - 1 <= CROWDED_BOTTOM;
}

// Labels side by side with no blank between them read as one ("R65C21"):
// a crowded plot keeps half a character between them.
bool apart(const PlotLabel& a, const PlotLabel& b, const AppContext* ctx)
{
    const int gap = ctx->charWidth / 2, cw = ctx->charWidth;
    return a.x >= b.x + b.length * cw + gap || b.x >= a.x + a.length * cw + gap || std::abs(a.y - b.y) >= ctx->lineHeight;
}

struct CrowdedPlot {
    int labelCount = 0;
    PlotLabel labels[SKY_CAPACITY];
    char texts[SKY_CAPACITY][SAT_LABEL_CHARS];
    int markCount = 0;
    PlotMark marks[SKY_CAPACITY];
};

void lay_out_crowded_plot(const AppContext* ctx, const bool* hasChannel, CrowdedPlot* plot)
{
    const SkyModel* sky = &ctx->sky;
    const int count = sky_in_view_count(sky);
    int order[SKY_CAPACITY];
    int placed = 0;
    for (int i = 0; i < count; ++i)
        if (sky_in_view(sky, i).placed) order[placed++] = i;
    std::stable_sort(order, order + placed, [sky, hasChannel](int a, int b) {
        const SkySatellite &x = sky_in_view(sky, a), &y = sky_in_view(sky, b);
        const bool xUsed = sky_is_used(sky, x), yUsed = sky_is_used(sky, y);
        if (xUsed != yUsed) return xUsed;
        if (hasChannel[a] != hasChannel[b]) return hasChannel[a];
        return x.snr > y.snr;
    });

    // Each label first at its place; one that overlaps no other there keeps
    // it, whatever the order (over a compass letter too, as with a few
    // satellites).
    PlotLabel at[SKY_CAPACITY];
    char texts[SKY_CAPACITY][SAT_LABEL_CHARS];
    for (int k = 0; k < placed; ++k) {
        const SkySatellite& sat = sky_in_view(sky, order[k]);
        satellite_label(sat, PLOT_LABEL_CHARS, texts[k], sizeof texts[k]);
        PlotLabel& label = at[k];
        label = PlotLabel{0, 0, static_cast<int16_t>(sky_is_used(sky, sat) ? COLOR_WHITE : COLOR_BLACK), sat.number,
                          sat.system, static_cast<uint8_t>(strlen(texts[k]))};
        int x = 0, y = 0;
        label_position(ctx, sat, label.length, &x, &y);
        label.x = static_cast<int16_t>(x);
        label.y = static_cast<int16_t>(y);
    }
    PlotLabel taken[SKY_CAPACITY + 4];
    compass_cells(ctx, taken);
    int takenCount = 4;
    bool done[SKY_CAPACITY] = {};
    for (int k = 0; k < placed; ++k) {
        bool alone = inside_crowded_area(at[k], ctx);
        for (int j = 0; j < placed && alone; ++j) alone = j == k || !labels_overlap(at[k], at[j], ctx);
        if (!alone) continue;
        done[k] = true;
        taken[takenCount++] = at[k];
    }
    // The others in order, each where it keeps clear of those placed.
    for (int k = 0; k < placed; ++k) {
        if (done[k]) continue;
        const SkySatellite& sat = sky_in_view(sky, order[k]);
        PlotLabel label = at[k];
        bool found = false;
        for (const Offset& move : label_moves()) {
            label.x = static_cast<int16_t>(at[k].x + move.dx);
            label.y = static_cast<int16_t>(at[k].y + move.dy);
            if (!inside_crowded_area(label, ctx)) continue;
            found = true;
            for (int t = 0; t < takenCount && found; ++t) found = apart(label, taken[t], ctx);
            if (found) break;
        }
        if (found) {
            done[k] = true;
            taken[takenCount++] = label;
            at[k] = label;
        }
        // Its place is marked: the label stands off it, or there is none.
        int px = 0, py = 0;
        plot_point(sat, &px, &py);
        plot->marks[plot->markCount++] = PlotMark{static_cast<int16_t>(px), static_cast<int16_t>(py)};
    }
    for (int k = 0; k < placed; ++k) {
        if (!done[k]) continue;
        plot->labels[plot->labelCount] = at[k];
        memcpy(plot->texts[plot->labelCount], texts[k], sizeof texts[k]);
        plot->labelCount++;
    }
}

bool same_plot(const CrowdedPlot& plot, const SatViewState* state)
{
    if (plot.labelCount != state->labelCount || plot.markCount != state->markCount) return false;
    for (int i = 0; i < plot.labelCount; ++i) {
        const PlotLabel &a = plot.labels[i], &b = state->labels[i];
        if (a.x != b.x || a.y != b.y || a.color != b.color || a.number != b.number || a.system != b.system ||
            a.length != b.length)
            return false;
    }
    for (int i = 0; i < plot.markCount; ++i)
        if (plot.marks[i].x != state->marks[i].x || plot.marks[i].y != state->marks[i].y) return false;
    return true;
}

// Labels move whenever a neighbour comes or goes, so a changed crowded plot
// is drawn whole.
void draw_crowded_plot(const AppContext* ctx, const CrowdedPlot& plot, SatViewState* state)
{
    if (same_plot(plot, state)) return;
    gfx_fill_rect(CROWDED_LEFT, CROWDED_TOP, CROWDED_RIGHT, CROWDED_BOTTOM, COLOR_WHITE);
    draw_plot_frame(ctx);
    for (int i = 0; i < plot.markCount; ++i) {
        const PlotMark& m = plot.marks[i];
        gfx_point(m.x, m.y);
        gfx_point(m.x - 1, m.y);
        gfx_point(m.x + 1, m.y);
        gfx_point(m.x, m.y - 1);
        gfx_point(m.x, m.y + 1);
    }
    for (int i = 0; i < plot.labelCount; ++i) draw_text(plot.labels[i].x, plot.labels[i].y, plot.texts[i], plot.labels[i].color);
    state->labelCount = plot.labelCount;
    std::copy(plot.labels, plot.labels + plot.labelCount, state->labels);
    state->markCount = plot.markCount;
    std::copy(plot.marks, plot.marks + plot.markCount, state->marks);
}

// A channel of the crowded panel: the number in two characters over the
// bar (the last two digits of a three-digit number), and below it the
// constellation's letter (with the hundreds digit of such a number) in the
// number's colour, or for GPS the status letters.
void draw_crowded_channel(AppContext* ctx, ChannelCell& cell, int channel, const SkySatellite& sat, int16_t color,
                          const PanelRows& rows)
{
    const bool wasEmpty = !cell.filled;
    const bool changed = wasEmpty || cell.system != sat.system || cell.number != sat.number;
    const bool recoloured = cell.usedColor != color;
    const int x = channel_x(channel);
    gfx_rule_set(RULE_TEXT);   // the previous bar's fill left the replace rule

    if (changed || recoloured) {
        char text[8];
        snprintf(text, sizeof text, "%02d", sat.number % 100);
        if (!wasEmpty && cell.length > 2) erase_text(x, rows.number, cell.length);
        draw_text(x, rows.number, text, color);
        cell.usedColor = color;
        cell.length = 2;
    }

    const bool gps = sat.system == SKY_GPS;
    uint8_t code;   // 0..3 the status letters; above them the letter row
    char lower[3];
    if (gps) {
        const bool reported = sat.number < std::size(ctx->decoded.channelQuality.quality);
        code = reported ? (ctx->decoded.channelQuality.quality[sat.number] >> 1) & 3 : 0;
        memcpy(lower, STATUS_LETTERS[code], 3);
    } else {
        lower[0] = sky_system_letter(static_cast<SkySystem>(sat.system));
        lower[1] = sat.number >= 100 ? static_cast<char>('0' + sat.number / 100 % 10) : ' ';
        lower[2] = 0;
        code = static_cast<uint8_t>(4 + (sat.number >= 100 ? sat.number / 100 % 10 : 10));
    }
    if (wasEmpty || code != cell.status || changed || (!gps && recoloured)) {
        draw_text(x, rows.status, lower, gps ? COLOR_BLACK : color);
        cell.status = code;
    }

    draw_channel_bar(cell, x, rows, sat, wasEmpty);
}

void draw_crowded_sky(AppContext* ctx, SatViewState* state)
{
    const SkyModel* sky = &ctx->sky;
    const PanelRows rows = panel_rows(ctx);
    int chosen[SAT_CHANNELS];
    const int channels = choose_channels(sky, chosen);
    bool hasChannel[SKY_CAPACITY] = {};
    for (int c = 0; c < channels; ++c) hasChannel[chosen[c]] = true;

    CrowdedPlot plot;
    lay_out_crowded_plot(ctx, hasChannel, &plot);
    draw_crowded_plot(ctx, plot, state);
    for (int c = 0; c < channels; ++c) {
        const SkySatellite& sat = sky_in_view(sky, chosen[c]);
        draw_crowded_channel(ctx, state->channels[c], c, sat, sky_is_used(sky, sat) ? COLOR_WHITE : COLOR_BLACK, rows);
    }
    for (int c = channels; c < SAT_CHANNELS; ++c) empty_channel(state->channels[c], c, rows);
}

// Between a plain and a crowded sky nothing of the other layout stays: the
// plot is cleared and every channel emptied, to be drawn anew.
void change_layout(AppContext* ctx, SatViewState* state, bool crowded)
{
    const PanelRows rows = panel_rows(ctx);
    for (int c = 0; c < SAT_CHANNELS; ++c) empty_channel(state->channels[c], c, rows);
    gfx_fill_rect(CROWDED_LEFT, CROWDED_TOP, CROWDED_RIGHT, CROWDED_BOTTOM, COLOR_WHITE);
    draw_plot_frame(ctx);
    state->labelCount = 0;
    state->markCount = 0;
    state->crowded = crowded;
}

void draw_sky(AppContext* ctx, SatViewState* state)
{
    gfx_font(FONT_SMALL);
    const bool crowded = sky_in_view_count(&ctx->sky) > SAT_CHANNELS;
    if (crowded != state->crowded) change_layout(ctx, state, crowded);
    if (crowded) {
        draw_crowded_sky(ctx, state);
        return;
    }
    const SkyModel* sky = &ctx->sky;
    const PanelRows rows = panel_rows(ctx);
    const int count = sky_in_view_count(sky);

    // Where every satellite with a place now stands on the plot.
    Placement now[SKY_CAPACITY];
    int placeOf[SKY_CAPACITY];
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        const SkySatellite& sat = sky_in_view(sky, i);
        placeOf[i] = -1;
        if (!sat.placed) continue;
        Placement& p = now[placed];
        p.sat = &sat;
        satellite_label(sat, PLOT_LABEL_CHARS, p.text, sizeof p.text);
        int x = 0, y = 0;
        p.label.length = static_cast<uint8_t>(strlen(p.text));
        label_position(ctx, sat, p.label.length, &x, &y);
        p.label.x = static_cast<int16_t>(x);
        p.label.y = static_cast<int16_t>(y);
        p.label.color = sky_is_used(sky, sat) ? COLOR_WHITE : COLOR_BLACK;
        p.label.number = sat.number;
        p.label.system = sat.system;
        placeOf[i] = placed++;
    }

    // Every label that moves or goes is erased before any is drawn: a
    // label's old place is often where another satellite is drawn now, and
    // a later erase would wipe it.
    PlotLabel erased[SKY_CAPACITY];
    int erasedCount = 0;
    for (int i = 0; i < state->labelCount; ++i) {
        const PlotLabel& old = state->labels[i];
        bool stays = false;
        for (int k = 0; k < placed && !stays; ++k)
            stays = same_satellite(old, *now[k].sat) && old.x == now[k].label.x && old.y == now[k].label.y &&
                    old.length == now[k].label.length;
        if (stays) continue;
        erase_text(old.x, old.y, old.length);
        erased[erasedCount++] = old;
    }

    // The channels' satellites first, each with its plot label, then the
    // labels of those without a channel.
    int chosen[SAT_CHANNELS];
    const int channels = choose_channels(sky, chosen);
    bool labelled[SKY_CAPACITY] = {};
    for (int c = 0; c < channels; ++c) {
        const int i = chosen[c];
        const SkySatellite& sat = sky_in_view(sky, i);
        if (placeOf[i] >= 0) {
            plot_label(now[placeOf[i]], state, erased, erasedCount, ctx);
            labelled[placeOf[i]] = true;
        }
        draw_channel(ctx, state->channels[c], c, sat, sky_is_used(sky, sat) ? COLOR_WHITE : COLOR_BLACK, rows);
    }
    for (int k = 0; k < placed; ++k)
        if (!labelled[k]) plot_label(now[k], state, erased, erasedCount, ctx);
    for (int k = 0; k < placed; ++k) state->labels[k] = now[k].label;
    state->labelCount = placed;

    // Channels the sky no longer reaches are emptied.
    for (int c = channels; c < SAT_CHANNELS; ++c) empty_channel(state->channels[c], c, rows);
}

void satellites_refresh(AppContext* ctx)
{
    DopStatus& dop = ctx->sky.dop;
    if (!dop.valid && !ctx->decoded.satellitesChanged) return;
    SatViewState* state = state_of(ctx);
    const int oldRule = gfx_rule_set(RULE_TEXT);
    if (dop.valid) {
        draw_dop_block(dop, state);
        dop.valid = 0;
    }
    if (ctx->decoded.satellitesChanged) {
        draw_sky(ctx, state);
        ctx->decoded.satellitesChanged = 0;
    }
    gfx_rule_set(oldRule);
}
}  // namespace

void satellite_label(const SkySatellite& sat, int maxChars, char* out, int size)
{
    const char letter = sky_system_letter(static_cast<SkySystem>(sat.system));
    char text[16];
    snprintf(text, sizeof text, "%c%02d", letter, sat.number);
    if (letter == 0 || static_cast<int>(strlen(text)) > maxChars) snprintf(text, sizeof text, "%02d", sat.number);
    snprintf(out, static_cast<size_t>(size), "%s", text);
}

int16_t satellites_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Sat");
    strcpy(view->title, "Satellites");
    strcpy(view->menuLabel, "&Satellites");
    view->draw = satellites_draw;
    view->refresh = satellites_refresh;
    view->privateData = mem_calloc(1, sizeof(SatViewState));
    return 0;
}

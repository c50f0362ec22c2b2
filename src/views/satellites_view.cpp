// Satellites view: the receiver's satellite picture. On the left the
// selection mode, fix dimension and the three dilutions of precision; in the
// middle a sky plot with every satellite in view placed by azimuth and
// elevation (North up, East right, zenith at the centre); on the right twelve
// channels, each with the satellite's number, two status letters from the
// channel report and a bar for its signal-to-noise ratio. Satellites used in
// the solution are numbered white on black.
//
// The screen is slow to draw, so the view remembers what it drew
// (SatViewState) and a refresh redraws only what changed. Erasing relies on
// opaque text cells: two blanks in colour 1 remove a two-character text.
#include "views/satellites_view.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "platform/memory.h"
#include "platform/screen.h"
#include "shell/app_context.h"
#include "shell/screen_helpers.h"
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

// Top-left corner of a satellite's two-digit number, centred on its place in
// the sky plot: radius 0 at the zenith, the horizon circle at elevation 0.
void label_position(const AppContext* ctx, int elevation, int azimuth, int* x, int* y)
{
    const double rho = (90 - elevation) / 90.0 * HORIZON_RADIUS;
    const double a = (azimuth - 90) * std::numbers::pi / 180;   // azimuth 0 points up
    *x = static_cast<int>(rho * std::cos(a) + SKY_X - ctx->charWidth);
    *y = static_cast<int>(rho * std::sin(a) + SKY_Y - ctx->lineHeight / 2);
}

void draw_number(int x, int y, int prn, int color)
{
    char text[8];
    snprintf(text, sizeof text, "%02d", prn);
    gfx_color(color);
    gfx_text(x, y, text);
}

int16_t satellites_draw(AppContext* ctx)
{
    SatViewState* state = state_of(ctx);
    const int lineHeight = ctx->lineHeight, charWidth = ctx->charWidth;
    const int oldRule = gfx_rule_set(RULE_TEXT);
    gfx_font(FONT_SMALL);
    gfx_color(COLOR_BLACK);

    gfx_fill_rect(SKY_LEFT, SKY_TOP, SKY_RIGHT, SKY_BOTTOM, COLOR_WHITE);
    gfx_rule_set(RULE_TEXT);   // the fill left the replace rule
    draw_circle(HORIZON_RADIUS, SKY_X, SKY_Y);
    draw_circle(INNER_RADIUS, SKY_X, SKY_Y);
    gfx_point(SKY_X, SKY_Y);
    gfx_text(SKY_X - charWidth / 2, SKY_TOP - lineHeight - 4, "N");
    gfx_text(SKY_X - charWidth / 2, SKY_BOTTOM + 4, "S");
    gfx_text(SKY_LEFT - charWidth - 5, SKY_Y - lineHeight / 2, "W");
    gfx_text(SKY_RIGHT + 4, SKY_Y - lineHeight / 2, "E");

    for (int i = 0; i < SAT_CHANNELS; ++i) {
        state->channels[i].prn = 0;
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
            snprintf(text, sizeof text, line.format, line.value);
            gfx_text(DOP_X, y, text);
            *line.shown = line.value;
        }
        y += step;
    }
}

// Where each channel's satellite now stands; prn 0 = the channel is empty.
struct Placement {
    int prn = 0;
    int x = 0, y = 0;
    int16_t usedColor = COLOR_BLACK;
};

bool labels_overlap(int x1, int y1, int x2, int y2, const AppContext* ctx)
{
    return std::abs(x1 - x2) < 2 * ctx->charWidth && std::abs(y1 - y2) < ctx->lineHeight;
}

void draw_bar(int x, const PanelRows& rows, int snr)
{
    int16_t h = 0;
    if (snr <= SNR_FULL) h = static_cast<int16_t>((rows.barHeight * ((snr * 256) / SNR_FULL)) >> 8);
    const int right = x + rows.barWidth - 1;
    gfx_fill_rect(x, rows.barBottom - h, right, rows.barBottom, COLOR_BLACK);
    gfx_fill_rect(x, rows.barBottom - rows.barHeight, right, rows.barBottom - h, COLOR_WHITE);
}

void draw_channels(AppContext* ctx, SatViewState* state)
{
    gfx_font(FONT_SMALL);
    const SkyTable& sky = *ctx->skyComplete;
    const PanelRows rows = panel_rows(ctx);

    Placement now[SAT_CHANNELS];
    for (int i = 0; i < SAT_CHANNELS && sky.order[i] != 0; ++i) {
        const int prn = sky.order[i];
        label_position(ctx, sky.slots[prn].elevation, sky.slots[prn].azimuth, &now[i].x, &now[i].y);
        now[i].prn = prn;
        now[i].usedColor = (ctx->dopStatus.used >> prn) & 1 ? COLOR_WHITE : COLOR_BLACK;
    }

    // Every label that moves or goes is erased before any is drawn: when the
    // arrival order shifts, a channel's old place is often where another
    // channel's satellite is drawn now, and a later erase would wipe it.
    struct Spot {
        int x, y;
    } erased[SAT_CHANNELS];
    int erasedCount = 0;
    gfx_color(COLOR_BLACK);
    for (int i = 0; i < SAT_CHANNELS; ++i) {
        const ChannelCell& cell = state->channels[i];
        if (cell.prn != 0 && (now[i].prn == 0 || cell.labelX != now[i].x || cell.labelY != now[i].y)) {
            gfx_text(cell.labelX, cell.labelY, "  ");
            erased[erasedCount++] = {cell.labelX, cell.labelY};
        }
    }

    for (int i = 0; i < SAT_CHANNELS && now[i].prn != 0; ++i) {
        ChannelCell& cell = state->channels[i];
        const Placement& p = now[i];
        const bool wasEmpty = cell.prn == 0;
        const bool prnChanged = cell.prn != p.prn;
        const bool colorChanged = cell.usedColor != p.usedColor;
        const int x = channel_x(i);
        gfx_rule_set(RULE_TEXT);   // the previous bar's fill left the replace rule

        bool label = prnChanged || colorChanged || cell.labelX != p.x || cell.labelY != p.y;
        for (int e = 0; e < erasedCount && !label; ++e) label = labels_overlap(p.x, p.y, erased[e].x, erased[e].y, ctx);
        if (label) {
            draw_number(p.x, p.y, p.prn, p.usedColor);
            cell.labelX = static_cast<int16_t>(p.x);
            cell.labelY = static_cast<int16_t>(p.y);
        }
        if (prnChanged || colorChanged) {
            draw_number(x, rows.number, p.prn, p.usedColor);
            cell.usedColor = p.usedColor;
        }

        const uint8_t status = (ctx->channelQuality.quality[p.prn] >> 1) & 3;
        if (wasEmpty || status != cell.status) {
            gfx_color(COLOR_BLACK);
            gfx_text(x, rows.status, STATUS_LETTERS[status]);
            cell.status = status;
        }

        const uint8_t snr = sky.slots[p.prn].snr;
        if (wasEmpty || snr != cell.snr) {
            draw_bar(x, rows, snr);
            cell.snr = snr;
        }
        cell.prn = static_cast<uint8_t>(p.prn);
    }

    // Channels the set no longer reaches are emptied; their sky labels went above.
    for (int i = 0; i < SAT_CHANNELS; ++i) {
        ChannelCell& cell = state->channels[i];
        if (cell.prn == 0 || now[i].prn != 0) continue;
        gfx_rule_set(RULE_TEXT);
        gfx_color(COLOR_BLACK);
        const int x = channel_x(i);
        gfx_text(x, rows.number, "  ");
        gfx_text(x, rows.status, "  ");
        gfx_fill_rect(x, rows.barBottom - rows.barHeight, x + rows.barWidth - 1, BASE_Y, COLOR_WHITE);
        cell.prn = 0;
    }
}

void satellites_refresh(AppContext* ctx)
{
    if (!ctx->dopStatus.valid && !ctx->satellitesChanged) return;
    SatViewState* state = state_of(ctx);
    const int oldRule = gfx_rule_set(RULE_TEXT);
    if (ctx->dopStatus.valid) {
        draw_dop_block(ctx->dopStatus, state);
        ctx->dopStatus.valid = 0;
    }
    if (ctx->satellitesChanged) {
        draw_channels(ctx, state);
        ctx->satellitesChanged = 0;
    }
    gfx_rule_set(oldRule);
}
}  // namespace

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

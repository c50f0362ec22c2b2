/*
 * Keeps the drawing state that views and dialogs share and hands back the old value when it is
 * changed, so that callers can restore it. The cursor code, function-key labels and write rule are
 * remembered in file-level variables, which stay right as long as changes go through these
 * setters. The dialog runners build on them: they hide the cursor, swap the labels, open the
 * dialog centred, and put both back at the end.
 */
#include "shell/screen_helpers.h"

#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/ui.h"
#include "shell/app_context.h"

namespace {
int cursorState = 0;
int cursorLastX = -1, cursorLastY = -1;
FkeyLabels currentLabels = {};
int ruleInForce = 0;
// Cell size that text_grid_put multiplies by; text_grid_font replaces these starting values.
int gridCellWidth = 8, gridCellHeight = 13;

// State a stepped dialog keeps between calls: what to give back when it ends.
struct StepState {
    FkeyLabels savedLabels = {};
    int savedCursor = 0;
};
// There is one saved state for all stepped dialogs, so a second must not be started before the
// first has ended, or the first one's labels and cursor are lost.
StepState stepState;
}  // namespace

int cursor_state_set(int code)
{
    gfx_cursor_service(code);
    int previous = cursorState;
    cursorState = code;
    return previous;
}

void cursor_move(int x, int y)
{
    // (0, 0) is passed on even when repeated; other positions reach the service once until they
    // change.
    if (x == cursorLastX && y == cursorLastY && (x != 0 || y != 0)) return;
    cursorLastX = x;
    cursorLastY = y;
    gfx_cursor_service(CURSOR_MOVE, nullptr, x, y);
}

FkeyLabels fkey_labels_set(const FkeyLabels& labels)
{
    FkeyLabels previous = currentLabels;
    currentLabels = labels;
    fkey_bar_draw(currentLabels.data());
    return previous;
}

FkeyLabels fkey_labels_current() { return currentLabels; }

static void dialog_open_centred(DialogSpec* setup)
{
    Dialog* d = setup->dialog;
    dlg_open(d, (SCREEN_WIDTH - d->w) / 2, (SCREEN_HEIGHT - d->h) / 2, setup->title);
}

int dialog_run_modal(DialogSpec* setup)
{
    // The saved values are locals, so a modal dialog opened from within another gives back the
    // outer one's labels and cursor.
    int savedCursor = cursor_state_set(CURSOR_HIDE);
    FkeyLabels savedLabels = fkey_labels_set(setup->labels);
    dialog_open_centred(setup);
    int result = dlg_run(setup->dialog);
    fkey_labels_set(savedLabels);
    cursor_state_set(savedCursor);
    return result;
}

int dialog_run_step(DialogSpec* setup, int* key)
{
    // A zero key means a first call. The caller must not clear it while the dialog is open, or the
    // dialog's own labels would be saved over those to restore.
    if (*key == 0) {
        stepState.savedCursor = cursor_state_set(CURSOR_HIDE);
        stepState.savedLabels = fkey_labels_set(setup->labels);
        dialog_open_centred(setup);
    }
    for (;;) {
        const InputEvent input = input_read();
        // A pointer event is no key: -1, which no key code is.
        *key = input.isPointer ? -1 : input.key;
        int result = dlg_input(setup->dialog, input);
        // Input that the dialog used up itself keeps the loop going; the caller gets control back
        // for other results.
        if (result == DLG_HANDLED) continue;
        // These results end the dialog, so the saved state is restored here. For others the labels
        // and the hidden cursor stay for the next call.
        if (result == DLG_OK || result == DLG_CANCEL || result == 0 || result == 1) {
            fkey_labels_set(stepState.savedLabels);
            cursor_state_set(stepState.savedCursor);
        }
        return result;
    }
}

// Steps through one quarter, from the top towards the side, and mirrors each point into the other
// three.
void draw_circle(int r, int cx, int cy)
{
    int x = 0, y = r, d = 2 * (1 - r);
    for (;;) {
        gfx_point(cx + x, cy + y);
        gfx_point(cx + x, cy - y);
        gfx_point(cx - x, cy + y);
        gfx_point(cx - x, cy - y);
        // Tested after plotting, so the points at y = 0 are drawn and a radius of 0 still gives
        // one point.
        if (y <= 0) break;
        int X = 2 * x, Y = 2 * y, D = 2 * d;
        if (d < 0 && D + Y - 1 <= 0) {
            x += 1;
            d += X + 1;
        } else if (d > 0 && D + X - 1 > 0) {
            y -= 1;
            d = d - Y + 1;
        } else {
            x += 1;
            y -= 1;
            d += X - Y + 2;
        }
    }
}

int gfx_rule_set(int rule)
{
    int previous = ruleInForce;
    ruleInForce = rule;
    gfx_rule(rule);
    return previous;
}

void text_grid_font(int font)
{
    // The font must be set first, because both measurements are of the font in force.
    gfx_font(font);
    gridCellWidth = gfx_text_width(" ");
    gridCellHeight = gfx_font_height() + 5;
}

void text_grid_put(int column, int row, const char* text)
{
    gfx_text(column * gridCellWidth, row * gridCellHeight + 11, text);
}

void text_grid_list(int font, const TextGridEntry* entries)
{
    text_grid_font(font);
    for (; entries->text; ++entries) text_grid_put(entries->column, entries->row, entries->text);
}

void screen_metrics_take(AppContext* ctx)
{
    gfx_font(FONT_SMALL);
    ctx->lineHeight = static_cast<int16_t>(gfx_font_height());
    ctx->charWidth = static_cast<int16_t>(gfx_text_width(" "));
    gfx_font(FONT_LARGE);
    ctx->largeColumns = static_cast<int16_t>(SCREEN_WIDTH / gfx_text_width(" "));
    gfx_font(FONT_SMALL);
}

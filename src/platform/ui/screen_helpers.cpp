#include "platform/ui/screen_helpers.h"

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace {
// What the helpers keep between calls. The kit drives one screen with one
// cursor and one key bar, and its callers (views, dialogs, the map) hold no
// handle to pass, so this is the one instance of it.
struct HelperState {
    int cursorState = 0;
    int cursorLastX = -1, cursorLastY = -1;
    FkeyLabels labels = {};               // the one holder of the bar's labels
    int gridCellWidth = 8, gridCellHeight = 13;
    // A stepped dialog's: what to give back when it ends.
    FkeyLabels stepSavedLabels = {};
    int stepSavedCursor = 0;
};
HelperState helpers;
}  // namespace

int cursor_state_set(int code)
{
    gfx_cursor_service(code);
    int previous = helpers.cursorState;
    helpers.cursorState = code;
    return previous;
}

void cursor_move(int x, int y)
{
    if (x == helpers.cursorLastX && y == helpers.cursorLastY && (x != 0 || y != 0)) return;
    helpers.cursorLastX = x;
    helpers.cursorLastY = y;
    gfx_cursor_service(CURSOR_MOVE, nullptr, x, y);
}

FkeyLabels fkey_labels_set(const FkeyLabels& labels)
{
    FkeyLabels previous = helpers.labels;
    helpers.labels = labels;
    fkey_bar_draw(helpers.labels.data());
    return previous;
}

FkeyLabels fkey_labels_current() { return helpers.labels; }

static void dialog_open_centred(DialogSpec* setup)
{
    Dialog* d = setup->dialog;
    dlg_open(d, (SCREEN_WIDTH - d->w) / 2, (SCREEN_HEIGHT - d->h) / 2, setup->title);
}

int dialog_run_modal(DialogSpec* setup)
{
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
    if (*key == 0) {
        helpers.stepSavedCursor = cursor_state_set(CURSOR_HIDE);
        helpers.stepSavedLabels = fkey_labels_set(setup->labels);
        dialog_open_centred(setup);
    }
    for (;;) {
        const InputEvent input = input_read();
        // A pointer event is no key: -1, which no key code is; a click on a
        // function-key box is that box's key, so the caller tells it apart.
        *key = input.isPointer ? -1 : input.key;
        if (input.isPointer && input.pointer.kind == PointerKind::Click)
            if (const int boxKey = fkey_key_at(input.pointer.x, input.pointer.y)) *key = boxKey;
        int result = dlg_input(setup->dialog, input);
        if (result == DLG_HANDLED) continue;
        if (result == DLG_OK || result == DLG_CANCEL || result == 0 || result == 1) {
            fkey_labels_set(helpers.stepSavedLabels);
            cursor_state_set(helpers.stepSavedCursor);
        }
        return result;
    }
}

void draw_circle(int r, int cx, int cy)
{
    int x = 0, y = r, d = 2 * (1 - r);
    for (;;) {
        gfx_point(cx + x, cy + y);
        gfx_point(cx + x, cy - y);
        gfx_point(cx - x, cy + y);
        gfx_point(cx - x, cy - y);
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

void text_grid_font(int font)
{
    gfx_font(font);
    helpers.gridCellWidth = gfx_text_width(" ");
    helpers.gridCellHeight = gfx_font_height() + 5;
}

void text_grid_put(int column, int row, const char* text)
{
    gfx_text(column * helpers.gridCellWidth, row * helpers.gridCellHeight + 11, text);
}

void text_grid_list(int font, const TextGridEntry* entries)
{
    text_grid_font(font);
    for (; entries->text; ++entries) text_grid_put(entries->column, entries->row, entries->text);
}


// Monitor view: the receiver's traffic as a scrolling list of raw lines:
// every received line that passed the checksum test, as the intake holds it,
// every sentence the program itself sent to the receiver, and the program's
// notes on what it could not send.
#include <cstring>

#include "platform/screen.h"
#include "receiver/reception.h"
#include "shell/app_context.h"
#include "views/views_register.h"

namespace {
// The list's state survives view changes; each activation starts it afresh.
int16_t scrollTop = 0, scrollBottom = 0, nextRow = 0;

void monitor_print_line(AppContext* ctx, const char* text)
{
    int h = ctx->lineHeight;
    if (nextRow >= scrollBottom) {
        gfx_scroll_region(SCROLL_UP, h, COLOR_WHITE, 0, scrollTop, SCREEN_WIDTH - 1, scrollBottom);
        nextRow = static_cast<int16_t>(scrollBottom - h);
    }
    gfx_text(0, nextRow, text);
    nextRow = static_cast<int16_t>(nextRow + h);
}

int16_t monitor_draw(AppContext* ctx)
{
    int h = ctx->lineHeight;
    scrollTop = static_cast<int16_t>(2 * h - h / 2);
    scrollBottom = static_cast<int16_t>(SCREEN_HEIGHT - 3 * h - h / 2);
    nextRow = scrollTop;
    // A sentence sent before the list began is not shown; a note made while
    // Start opens the source outlives the redraw that follows.
    ctx->receiverNotes.sent[0] = '\0';
    return 1;
}

void monitor_refresh(AppContext* ctx)
{
    monitor_print_line(ctx, ctx->line.buffer);
    // What the program said to the receiver, and about it, since the last line.
    ReceiverNotes& notes = ctx->receiverNotes;
    if (notes.sent[0]) {
        monitor_print_line(ctx, notes.sent);
        notes.sent[0] = '\0';
    }
    if (notes.note[0]) {
        monitor_print_line(ctx, notes.note);
        notes.note[0] = '\0';
    }
}
}  // namespace

int16_t monitor_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Monitor");
    strcpy(view->title, "Monitor");
    strcpy(view->menuLabel, "&Monitor");
    view->draw = monitor_draw;
    view->refresh = monitor_refresh;
    return VIEW_NO_CYCLE;
}

// Monitor view: the receiver's traffic as a scrolling list of raw lines:
// every received line that passed the checksum test, as the intake holds it,
// every sentence the program itself sent to the receiver, and the program's
// notes on what it could not send.
#include <cstring>

#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "receiver/reception.h"
#include "shell/record/app_context.h"
#include "views/views_register.h"

namespace {
// The list's state survives view changes; each activation starts it afresh.
// The record lives in the view's privateData.
struct MonitorState {
    int16_t scrollTop, scrollBottom, nextRow;
};
MonitorState* state_of(AppContext* ctx) { return static_cast<MonitorState*>(ctx->currentView->privateData); }

void monitor_print_line(AppContext* ctx, const char* text)
{
    MonitorState* s = state_of(ctx);
    int h = ctx->lineHeight;
    if (s->nextRow >= s->scrollBottom) {
        gfx_scroll_region(SCROLL_UP, h, COLOR_WHITE, 0, s->scrollTop, SCREEN_WIDTH - 1, s->scrollBottom);
        s->nextRow = static_cast<int16_t>(s->scrollBottom - h);
    }
    gfx_text(0, s->nextRow, text);
    s->nextRow = static_cast<int16_t>(s->nextRow + h);
}

int16_t monitor_draw(AppContext* ctx)
{
    MonitorState* s = state_of(ctx);
    int h = ctx->lineHeight;
    s->scrollTop = static_cast<int16_t>(2 * h - h / 2);
    s->scrollBottom = static_cast<int16_t>(SCREEN_HEIGHT - 3 * h - h / 2);
    s->nextRow = s->scrollTop;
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
    view->privateData = mem_calloc(1, sizeof(MonitorState));
    return VIEW_NO_CYCLE;
}

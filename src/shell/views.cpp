/*
 * Keeps the linked list of views, switches between them and passes keys and clicks to the current
 * one. A callback leaves its wishes for the status line and key bar in ctx->viewRequests, and they
 * are carried out once it returns. Selecting or cycling sets ctx->currentView and then redraws the
 * whole screen from key page 0. The key bar records in ctx which slots hold the view's own keys,
 * and a later function key is decoded from that record, so the bar must be built before a key is
 * handled.
 */
#include "shell/views.h"

#include <cstring>

#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"
#include "shell/title_bar.h"
#include "views/views_register.h"

namespace {
// Position 0 is the head of the list, the view registered last; a position past the end gives
// null.
View* view_at(AppContext* ctx, int n)
{
    View* v = ctx->views;
    for (int i = 0; v && i < n; ++i) v = v->next;
    return v;
}
}  // namespace

void register_view(AppContext* ctx, ViewRegisterFn registerFunction)
{
    auto* view = static_cast<View*>(mem_calloc(1, sizeof(View)));
    // The returned value replaces whatever the function itself put into flags.
    view->flags = registerFunction(ctx, view);
    view->next = ctx->views;
    ctx->views = view;
}

void view_requests_apply(AppContext* ctx)
{
    ViewRequests& asked = ctx->viewRequests;
    if (asked.statusLine) {
        // A request with an empty text only clears the line.
        if (!asked.statusText.empty()) gfx_rule_set(RULE_TEXT);
        status_line_clear(ctx);
        if (!asked.statusText.empty()) status_line_draw(ctx, asked.statusText.c_str());
    }
    if (asked.fkeyBar) fkey_bar_update(ctx);
    // Cleared so that the next callback does not repeat these requests.
    asked = ViewRequests{};
}

int16_t view_key(AppContext* ctx, int key)
{
    View* view = ctx->currentView;
    if (!view || !view->key) return 0;
    int16_t taken = view->key(ctx, key);
    view_requests_apply(ctx);
    return taken;
}

int16_t view_click(AppContext* ctx, const PointerEvent& event)
{
    View* view = ctx->currentView;
    if (!view || !view->click) return 0;
    int16_t taken = view->click(ctx, event);
    view_requests_apply(ctx);
    return taken;
}

int16_t view_redraw(AppContext* ctx)
{
    gfx_fill_rect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, COLOR_WHITE);
    // Must come before the bar is built, which reads the page to choose its labels.
    ctx->fkeyPage = 0;
    fkey_bar_update(ctx);
    cursor_state_set(CURSOR_HIDE);
    if (ctx->currentView->flags & VIEW_SHOWS_READOUTS) readouts_fresh(ctx);
    int16_t result = ctx->currentView->draw(ctx);
    view_requests_apply(ctx);
    title_bar_update(ctx, 1);
    gfx_color(COLOR_BLACK);
    return result;
}

int16_t view_select(AppContext* ctx, int n)
{
    View* found = view_at(ctx, n);
    if (!found) return 0;
    View* previous = ctx->currentView;
    if (previous && previous->leave) previous->leave(ctx);
    ctx->currentView = found;
    int16_t result = view_redraw(ctx);
    if (result) return result;
    // A zero from draw means the view could not be shown. The screen goes back to the previous
    // view, or to the list head if there was none or it was the one that failed. The result is
    // then the fallback's, so non-zero does not prove that view n is showing.
    ctx->currentView = (found == previous || !previous) ? ctx->views : previous;
    return view_redraw(ctx);
}

void view_cycle_next(AppContext* ctx)
{
    View* start = ctx->currentView;
    View* candidate = start;
    for (;;) {
        candidate = candidate->next ? candidate->next : ctx->views;
        ctx->currentView = candidate;   // its maySelect sees itself as current
        // The test against start ends the search after one full round, even when start itself
        // carries one of these flags.
        if (candidate->flags & (VIEW_NO_FKEY | VIEW_NO_CYCLE)) {
            if (candidate == start) break;
            continue;
        }
        if (!candidate->maySelect || candidate->maySelect(ctx)) break;
        if (candidate == start) break;
    }
    // Put back so that leave runs with its own view as the current one.
    ctx->currentView = start;
    if (start->leave) start->leave(ctx);
    ctx->currentView = candidate;
    view_redraw(ctx);
}

void fkey_bar_update(AppContext* ctx)
{
    // The texts are the views' names and constants: they stay in place while
    // the bar shows them, and the helpers keep the set.
    FkeyLabels barLabels = {};
    int i = 0;
    if (ctx->fkeyPage == 0) {
        for (View* v = ctx->views; v && i < 7; v = v->next)
            if (!(v->flags & VIEW_NO_FKEY)) barLabels[i++] = v->shortName;
        ctx->fkeyMore = 0;
        ctx->fkeyNextPage = 0;
    }
    const char* const* extra = ctx->currentView->extraKeys;
    if (extra) {
        ctx->fkeyFirstViewKey = static_cast<int16_t>(i);
        // fkeyPage is an index into extraKeys, not a page count. With six view names on page 0,
        // one slot is left for entry 0; if entry 1 exists, the next page is 1 and starts there.
        int entry = ctx->fkeyPage;
        while (i < 7 && extra[entry]) barLabels[i++] = extra[entry++];
        ctx->fkeyNextPage = static_cast<int16_t>(extra[entry] ? entry : 0);
    }
    for (; i < 7; ++i) barLabels[i] = "";
    barLabels[7] = "SaveWay";
    barLabels[8] = ctx->running ? "Stop" : "Start";
    // Once set, this stays set until page 0 is built again, so the last page still offers
    // "More...", which leads back to page 0.
    ctx->fkeyMore = static_cast<int16_t>(ctx->fkeyMore || ctx->fkeyNextPage != 0);
    barLabels[9] = ctx->fkeyMore ? "More..." : "";
    fkey_labels_set(barLabels);
}

void fkey_page_next(AppContext* ctx)
{
    ctx->fkeyPage = ctx->fkeyNextPage;
    fkey_bar_update(ctx);
}

void fkey_select_view(AppContext* ctx, int key)
{
    // Function key codes lie 256 apart, so KEY_F1 + 512 gives slot 2.
    int i = (key - KEY_F1) / 256;
    View* current = ctx->currentView;
    if (current->extraKeys && (ctx->fkeyFirstViewKey == 0 || ctx->fkeyFirstViewKey <= i)) {
        // With the first view key in slot 6 on page 0, slot 6 sends entry 0; on page 1, where the
        // view keys start at slot 0, slot 1 sends entry 2.
        view_key(ctx, KEY_VIEW_BASE + (ctx->fkeyPage + i - ctx->fkeyFirstViewKey));
        return;
    }
    // counted follows the views that have a label, position all of them, because view_select
    // expects a place in the full list.
    int counted = 0, position = 0;
    for (View* v = ctx->views; v; v = v->next, ++position) {
        if (v->flags & VIEW_NO_FKEY) continue;
        if (counted++ == i) {
            view_select(ctx, position);
            return;
        }
    }
}

void register_all_views(AppContext* ctx)
{
    const ViewRegisterFn order[] = {
        time_view_register, monitor_view_register,  satellites_view_register,
        map_view_register,  navigate_view_register, location_view_register,
    };
    // Each registration goes to the head, so the finished list runs backwards: location is
    // position 0 and time is last.
    for (ViewRegisterFn reg : order) register_view(ctx, reg);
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

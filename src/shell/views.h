// The view list, view selection and the function-key bar.
#pragma once

#include "shell/record/view.h"

struct AppContext;

// Allocates and zeroes a view, lets the register function fill it, stores
// the flags it returns and puts the view at the head of the list.
void register_view(AppContext* ctx, ViewRegisterFn registerFunction);
// The six views, in the order the program registers them (Time first,
// Location last).
void register_all_views(AppContext* ctx);

// The current view's key and click callbacks, followed by what they asked
// of the shell; non-zero = taken.
int16_t view_key(AppContext* ctx, int key);
int16_t view_click(AppContext* ctx, const PointerEvent& event);
// Acts on what the view's callbacks asked (ViewRequests) and clears it.
void view_requests_apply(AppContext* ctx);

int16_t view_select(AppContext* ctx, int n);
int16_t view_redraw(AppContext* ctx);
void fkey_bar_update(AppContext* ctx);
void fkey_page_next(AppContext* ctx);
void fkey_select_view(AppContext* ctx, int key);
void view_cycle_next(AppContext* ctx);

// The small font's line height and character width and the large font's
// characters a line, as the views lay out by them; the screen must be up.
// Leaves the small font set.
void screen_metrics_take(AppContext* ctx);

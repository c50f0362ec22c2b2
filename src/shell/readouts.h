// The display update after each handled sentence: readout texts, the
// arrival test, the view's refresh and the fix summary on the status line.
#pragma once

#include <string>

struct AppContext;

void display_update(AppContext* ctx);
void readouts_update(AppContext* ctx);
// Makes the fix's texts if the last fixes left them unmade (nothing showed them).
void readouts_fresh(AppContext* ctx);
void status_line_draw(AppContext* ctx, const char* text);
void status_line_clear(AppContext* ctx);
void fix_summary_draw(AppContext* ctx);
std::string fix_summary_text(const AppContext* ctx);


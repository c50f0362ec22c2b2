// Register functions of the six views, in the order the shell registers them.
#pragma once

#include <cstdint>

struct AppContext;
struct View;

int16_t time_view_register(AppContext* ctx, View* view);
int16_t monitor_view_register(AppContext* ctx, View* view);
int16_t satellites_view_register(AppContext* ctx, View* view);
int16_t map_view_register(AppContext* ctx, View* view);
int16_t navigate_view_register(AppContext* ctx, View* view);
int16_t location_view_register(AppContext* ctx, View* view);

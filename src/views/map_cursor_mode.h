// The Map view's cursor mode and the calibration mode layered on it.
#pragma once

#include <cstdint>

struct AppContext;

// "Move": the free cursor for reading positions and saving waypoints; a map
// that is not calibrated has no positions to read, so nothing happens.
void map_move_mode_enter(AppContext* ctx);
// "Calib", and a map shown without a calibration: cursor mode with the
// calibration keys.
void map_calibration_enter(AppContext* ctx);
// Every key while cursor mode is on.
void map_cursor_mode_key(AppContext* ctx, int key);
// In cursor mode, the position under the cursor; false outside it.
bool map_cursor_position(AppContext* ctx, float* latitude, float* longitude);
// Cursor mode's double click: a waypoint saved where the cursor now stands.
void map_cursor_save_waypoint(AppContext* ctx);

void set_cursor_mode(AppContext* ctx, int on);
void cursor_move_by(AppContext* ctx, int dx, int dy);
void cursor_jump_to(AppContext* ctx, int32_t x, int32_t y);

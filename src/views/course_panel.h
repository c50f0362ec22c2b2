// Drawings that follow the position over the map: the course line to the
// window's edge and the dashed line towards the goto waypoint (both drawn
// with exclusive-or, so drawing them again erases them), the info line
// above the map, and the navigation panel beside it.
#pragma once

#include <cstdint>

#include "map/map_types.h"

struct AppContext;
struct GpsFix;
struct NavSolution;

// Erases and redraws both lines for the placement's point, then places the
// position cursor there.
void draw_position(AppContext* ctx, const MapPlacement& placement, const MapWindow& window);
// Moves (px, py) along the line towards the anchor (ax, ay), which lies in
// the window, until it lies in the window too.
void clip_to_window(const MapWindow& window, int32_t* px, int32_t* py, int32_t ax, int32_t ay);

// Name, bearing, distance and time to the goto waypoint from the fix (the
// live one or the cursor's), and the panel's readouts when it is shown.
void info_line(AppContext* ctx, const GpsFix& fix);
void info_line_text(AppContext* ctx, const char* text);
void info_line_blank(AppContext* ctx);

void nav_panel_frame(AppContext* ctx);
void nav_panel_readouts(AppContext* ctx, const GpsFix& fix, const NavSolution& nav);

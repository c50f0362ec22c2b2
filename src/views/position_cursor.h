// The position marker on the map: the graphics cursor with its hot spot on
// pixel (7, 7) of its 16 x 16 cell, in the shape of the Cursor icon file or
// the built-in target, kept inside the map window by sliding the shape
// within its cell when the position is near an edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_types.h"
#include "platform/screen/screen.h"

struct AppContext;

// The target drawn when no usable icon is configured.
CursorShape cursor_builtin_shape();

// The shape an icon file holds: a one-bit image 44 x 32 whose 16 leftmost
// pixels of rows 0-15 are the screen mask and of rows 16-31 the cursor mask.
// False for any other size or a file too short to hold those rows.
bool cursor_shape_from_icon(const std::vector<uint8_t>& file, CursorShape* shape);

// Loads the shape of the Cursor setting (or the built-in one), defines it,
// shows the cursor and puts it at (0, 0). Run each time the map view opens a map.
void cursor_setup(AppContext* ctx);

// Puts the cursor on the placement's point; near an edge of the window the
// cell stops at the edge and a shifted copy of the shape is defined.
void cursor_place(const MapPlacement& placement, const MapWindow& window);

// Defines a copy of the shape moved by (dx, dy) pixels within its cell; the
// cell's vacated pixels are transparent.
void cursor_define_shifted(const CursorShape& shape, int dx, int dy);
CursorShape cursor_shifted_shape(const CursorShape& shape, int dx, int dy);

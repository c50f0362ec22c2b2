// Marks drawn over the map: the trail, a bounded ring of recent live
// positions shown as small diamonds, and the waypoint overlay, the
// waypoints of the user and master files that lie on the current map with
// their labels, the goto waypoint ringed. Both are held as map pixels of the
// current map, so they are rebuilt whenever the map changes.
#pragma once

#include <cstdint>

#include "map/map_types.h"

struct AppContext;
struct MapViewState;

// The longest trail: the ring must fit in one allocation of at most 65535
// bytes on the palmtop, 4 bytes a point there.
constexpr int TRAIL_MAX_POINTS = 16383;

// Map pixels of a live position; x = -1 marks an empty slot. 32-bit, as map
// pixels are, so a point on a map wider than 32767 pixels does not wrap.
struct TrailPoint {
    int32_t x, y;
};

// One waypoint on the current map; new entries go to the front.
struct OverlayWaypoint {
    int32_t x, y;   // map pixels
    char* name;     // owned: the first word of the waypoint's name
    OverlayWaypoint* next;
};

// Frees the old ring and allocates numTrails empty slots (limited to
// 0..TRAIL_MAX_POINTS; 0 means no trail and no buffer).
void trail_reset(MapViewState* s, int numTrails);
void trail_free(MapViewState* s);
// Appends the live position to the ring and draws its marker.
void trail_add(AppContext* ctx);
// True when the newest stored point is (x, y).
bool trail_ends_at(const MapViewState* s, int32_t x, int32_t y);
// Draws the markers of all stored points that fall inside the map window.
void trail_redraw(AppContext* ctx);

// Rebuilds the list when the waypoint files or the map changed, else puts
// the goto waypoint in front of it.
void overlay_collect(AppContext* ctx);
// Adds the waypoints of one file that pass the WaypointFilter setting.
void overlay_read_file(AppContext* ctx, const char* path);
// Adds one waypoint if it lies on the current map; the name is cut at its
// first blank in place.
void overlay_add(AppContext* ctx, float latitude, float longitude, char* name);
void overlay_free(MapViewState* s);
void overlay_draw(AppContext* ctx, const MapPlacement& placement, const MapWindow& window);

// The 13-pixel diamond around (x, y), in the current colour and rule.
void draw_marker(int x, int y);

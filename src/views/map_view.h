// The Map view's state and the operations behind its callbacks: where the
// map is painted and when it scrolls (map_view.cpp), which map of the
// folder is shown (map_selection.cpp), and the free cursor used to read
// positions and to calibrate (map_cursor_mode.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_types.h"
#include "map/map_window.h"
#include "map/pcx_map.h"
#include "views/map_calibration.h"
#include "views/map_cursor_mode.h"

struct AppContext;
struct TrailPoint;

// The row offsets of a map whose folder takes no index file, kept for the
// run so that the map is indexed once.
struct MapMemoryIndex {
    std::string mapPath;
    MapKeptRows offsets;
    MapMemoryIndex* next;
};
// What a paint last found in a map's index file, kept for the run so that
// the index is read again only when the map or the index changed; and the
// map as the last paint left it open.
struct MapIndexCheck {
    std::string mapPath;
    MapIndexMemo memo;
    MapIndexCheck* next;
    MapFileKept opened;
};
struct OverlayWaypoint;

// The view's private record, allocated zeroed at registration and kept for
// the run.
struct MapViewState {
    int32_t lastX, lastY;        // live map pixel when the last update finished
    int16_t forceRecentre;       // the next update recentres and repaints unconditionally
    int16_t cursorMode;
    MapPlacement live;           // the live position on the current map
    MapPlacement cursor;         // the free cursor, a copy of live when cursor mode starts
    MapWindow window;
    int16_t calibrating;
    CalibrationPoint point1, point2;
    int16_t areaWidth;           // 640, or 426 beside the navigation panel
    int16_t areaHeight;
    // The trail ring, owned; trailCount 0 means no trail.
    TrailPoint* trail;
    int16_t trailNext, trailCount;
    // What the lines over the map were last drawn with (screen points);
    // an end of (0, 0) means that line is not on the screen.
    int32_t lineStartX, lineStartY;
    int32_t courseEndX, courseEndY;
    int32_t waypointEndX, waypointEndY;
    int16_t needleX, needleY;    // panel needle end offset; (0, 0) = none drawn
    // The waypoint overlay, owned, and the map extent it was collected for.
    OverlayWaypoint* overlay;
    float overlayTop, overlayBottom, overlayLeft, overlayRight;
    MapMemoryIndex* memoryIndexes;   // owned list
    MapIndexCheck* indexChecks;      // owned list, one a map path
    // The AIS table's change count and the time when its targets were last drawn.
    uint32_t aisChanges;
    int64_t aisDrawnMs;
};

// A calibrated map of the current map's folder that holds a position.
struct MapCandidate {
    std::string path;
    float top, left, bottom, right;
    float columnsPerMinute;
};

MapViewState* map_view_state(AppContext* ctx);
// Frees what the state owns (trail, overlay, the row indexes and index checks kept).
void map_view_state_free(MapViewState* s);

int16_t map_view_activate(AppContext* ctx);
void map_view_leave(AppContext* ctx);
void map_view_update(AppContext* ctx);
int16_t map_view_may_select(AppContext* ctx);
// Settings that the map is drawn with were accepted: while the Map view
// shows, it must be drawn again with them at once, as if chosen again (a
// map that cannot be opened gives way to another view); returns the view's
// position for view_select then, else -1. Another map (mapChanged) starts a
// fresh position and trail; the same map keeps them while tracking runs.
int map_view_settings_changed(AppContext* ctx, bool mapChanged);
int16_t map_view_key(AppContext* ctx, int key);
int16_t map_view_click(AppContext* ctx, const struct PointerEvent& event);

int map_open_at(AppContext* ctx, float latitude, float longitude);
// Where map selection and the panel toggle reopen a map: the fix while it
// leads the map, else the point of the placement in use.
MapPosition map_current_point(AppContext* ctx);
// direction -1 more detail, +1 less detail, 0 any map holding the position.
int map_switch(AppContext* ctx, int direction);
// Newest first: the folder's files in reverse name order.
std::vector<MapCandidate> map_candidates(AppContext* ctx, float latitude, float longitude);
int map_invert(AppContext* ctx, const MapPlacement& placement);

void toggle_nav_panel(AppContext* ctx);

// When map_view_paint repaints the map under a placement.
enum class MapRepaint {
    WhenLeft,   // recentred and repainted when the point left the scroll box
    Always,     // recentred and repainted
    InPlace,    // repainted where it stands, not recentred
    Never,      // only the layers that follow the point are drawn again
};
// The layers map_view_paint draws. The trail is drawn against the live
// placement only, so a repaint under the free cursor leaves it out; a map
// just opened sets the position cursor up before the marker is placed on it.
constexpr int MAP_LAYER_TRAIL = 0x01;      // after a repaint: the trail's markers
constexpr int MAP_LAYER_OVERLAY = 0x02;    // after a repaint: the waypoint overlay
constexpr int MAP_LAYER_CURSOR_NEW = 0x04; // the position cursor's shape defined and shown
constexpr int MAP_LAYER_POSITION = 0x08;   // the course and goto lines, and the marker on the point
// The one painter of the map and the layers over it, for every caller. A
// repaint wipes the course and goto lines, so their ends are forgotten.
// 1 when the map was repainted.
int map_view_paint(AppContext* ctx, MapPlacement* placement, MapRepaint repaint, int layers);
bool map_goto_set(const AppContext* ctx);
inline bool placement_calibrated(const MapPlacement& p) { return p.info.calibration.columnsPerMinute != 0.0f; }
inline bool placement_off_map(const MapPlacement& p)
{
    return p.x < 0 || p.x >= p.info.width || p.y < 0 || p.y >= p.info.height;
}

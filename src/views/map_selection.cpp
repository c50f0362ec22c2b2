// Map selection: the calibrated maps of the current map's folder that hold
// a position, and the change to the one of the scale asked for.
#include <algorithm>
#include <cmath>

#include "map/pcx_map.h"
#include "platform/files/directory.h"
#include "shell/record/app_context.h"
#include "views/map_calibration.h"
#include "views/map_view.h"

namespace {
const std::string& map_path(const AppContext* ctx) { return ctx->settings.mapFile; }
}  // namespace

std::vector<MapCandidate> map_candidates(AppContext* ctx, float latitude, float longitude)
{
    const std::string& current = map_path(ctx);
    size_t slash = current.rfind('/');
    std::string prefix = slash == std::string::npos ? "" : current.substr(0, slash + 1);
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : current.substr(0, slash);
    std::vector<std::string> names;
    for (const DirEntry& e : dir_read(folder))
        if (!e.isDirectory && pattern_match("*.pcx", e.name)) names.push_back(e.name);
    // The folder's order varies from host to host; name order keeps the
    // choice among equal maps the same everywhere.
    std::sort(names.begin(), names.end());
    std::vector<MapCandidate> out;
    for (const std::string& name : names) {
        MapInfo info;
        std::string path = prefix + name;
        if (!map_read_info(path, &info) || info.calibration.columnsPerMinute == 0.0f) continue;
        MapExtent e = map_extent(info);
        if (!map_extent_contains(e, latitude, longitude)) continue;
        out.push_back(MapCandidate{path, e.top, e.left, e.bottom, e.right, info.calibration.columnsPerMinute});
    }
    std::reverse(out.begin(), out.end());
    return out;
}

MapPosition map_current_point(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    if (ctx->running && !s->cursorMode) return MapPosition{ctx->fix.latitude, ctx->fix.longitude};
    const MapPlacement& p = s->cursorMode ? s->cursor : s->live;
    return pixel_to_map(p.info.calibration, p.x, p.y);
}

int map_switch(AppContext* ctx, int direction)
{
    MapViewState* s = map_view_state(ctx);
    if (s->calibrating) return 0;
    const MapPlacement& p = s->cursorMode ? s->cursor : s->live;
    float scale = p.info.calibration.columnsPerMinute;
    MapPosition at = map_current_point(ctx);
    std::vector<MapCandidate> candidates = map_candidates(ctx, at.latitude, at.longitude);
    const MapCandidate* best = nullptr;
    float bestDiff = 99999.0f;
    for (const MapCandidate& c : candidates) {
        float d = std::fabs(c.columnsPerMinute - scale);
        bool wanted = direction == 0 || (direction < 0 && c.columnsPerMinute < scale) ||
                      (direction > 0 && c.columnsPerMinute > scale);
        if (wanted && d < bestDiff) {
            best = &c;
            bestDiff = d;
        }
    }
    if (!best) return 0;
    ctx->settings.mapFile = best->path;
    ctx->waypointsChanged = 1;
    ctx->mapMarkerDrawn = 0;
    map_open_at(ctx, at.latitude, at.longitude);
    if (ctx->running) s->forceRecentre = 0;
    return 1;
}


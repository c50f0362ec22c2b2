#include "views/map_index_kept.h"

#include <utility>

#include "platform/files/file_reader.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "views/map_view.h"

namespace {
MapMemoryIndex* memory_index(MapViewState* s, const std::string& path)
{
    for (MapMemoryIndex* kept = s->memoryIndexes; kept; kept = kept->next)
        if (kept->mapPath == path) return kept;
    return nullptr;
}

// The checks of the maps painted last, the latest first: two, so that a
// position on the edge between two maps does not read their indexes anew at
// every switch, and no more, for each holds its map's offsets.
constexpr int CHECKS_KEPT = 2;

MapIndexCheck* index_check(MapViewState* s, const std::string& path)
{
    MapIndexCheck** link = &s->indexChecks;
    for (int n = 0; *link; ++n) {
        MapIndexCheck* check = *link;
        if (check->mapPath == path) {
            *link = check->next;
            check->next = s->indexChecks;
            s->indexChecks = check;
            return check;
        }
        if (n + 1 >= CHECKS_KEPT) {
            // The oldest goes to make room for this map's.
            *link = check->next;
            delete check;
            continue;
        }
        link = &check->next;
    }
    s->indexChecks = new MapIndexCheck{path, {}, s->indexChecks, {}};
    return s->indexChecks;
}

MapIndexMemo* index_memo(MapViewState* s, const std::string& path) { return &index_check(s, path)->memo; }
}  // namespace

// A calibrated map is painted wherever the position takes it; without an
// index every paint low on a large map decodes all the rows above it.
void map_index_when_missing(AppContext* ctx, const std::string& path)
{
    MapViewState* s = map_view_state(ctx);
    MapMemoryIndex* kept = memory_index(s, path);
    // Checked into the map's index check, which its paints then use.
    if (map_index_usable(path, kept ? &kept->offsets : nullptr, index_memo(s, path))) return;
    // The map as it is before it is read: a write while it is read shows as
    // a change at the next paint.
    MapKeptRows built;
    if (!file_size_and_date(path.c_str(), &built.mapSize, &built.mapModifiedNs)) return;
    int savedCursor = cursor_state_set(CURSOR_HIDE);
    Window box;
    busy_box(&box, "Indexing map");
    int written = map_index_build(path, &built.rows);
    busy_box_close(&box);
    cursor_state_set(savedCursor);
    // Written, or a map that ends early (its short index fits nothing).
    if (written || built.rows.empty()) return;
    if (!kept) {
        kept = new MapMemoryIndex{path, {}, s->memoryIndexes};
        s->memoryIndexes = kept;
    }
    kept->offsets = std::move(built);
}

const MapKeptRows* map_kept_rows(AppContext* ctx)
{
    const MapMemoryIndex* kept = memory_index(map_view_state(ctx), ctx->settings.mapFile);
    return kept ? &kept->offsets : nullptr;
}

MapIndexMemo* map_index_memo(AppContext* ctx) { return index_memo(map_view_state(ctx), ctx->settings.mapFile); }

MapFileKept* map_file_kept(AppContext* ctx) { return &index_check(map_view_state(ctx), ctx->settings.mapFile)->opened; }

void map_kept_indexes_free(MapViewState* s)
{
    while (MapMemoryIndex* kept = s->memoryIndexes) {
        s->memoryIndexes = kept->next;
        delete kept;
    }
    while (MapIndexCheck* check = s->indexChecks) {
        s->indexChecks = check->next;
        delete check;
    }
}

#include "map/map_window.h"

#include <algorithm>

#include "map/pcx_map.h"
#include "platform/screen/screen.h"

MapWindow map_window_layout(int16_t areaWidth, int16_t lineHeight, int16_t scrollDist, bool gotoSet)
{
    MapWindow w;
    int L = lineHeight;
    w.x = 0;
    w.y = 11;
    w.width = areaWidth;
    w.height = static_cast<int16_t>(SCREEN_HEIGHT - 3 * L - L / 2 - 5);
    if (gotoSet) {
        w.y = static_cast<int16_t>(w.y + L + 3);
        w.height = static_cast<int16_t>(w.height - (L + 3));
    }
    // Unsigned 16-bit, as the setting has always been applied.
    auto mx = static_cast<uint16_t>(static_cast<uint16_t>(w.width * scrollDist) / 100);
    auto my = static_cast<uint16_t>(static_cast<uint16_t>(w.height * scrollDist) / 100);
    w.scrollLeft = static_cast<int16_t>(w.x + mx);
    w.scrollRight = static_cast<int16_t>(w.x + w.width - mx);
    w.scrollTop = static_cast<int16_t>(w.y + my);
    w.scrollBottom = static_cast<int16_t>(w.y + w.height - my);
    // With no margin the box is the window itself: its last column and row,
    // not the ones beyond, so the marker cannot leave it.
    w.scrollRight = std::min<int16_t>(w.scrollRight, static_cast<int16_t>(w.x + w.width - 1));
    w.scrollBottom = std::min<int16_t>(w.scrollBottom, static_cast<int16_t>(w.y + w.height - 1));
    return w;
}

int map_keep_in_view(const std::string& path, MapPlacement* p, const MapWindow& w, int invert, int force,
                     const MapKeptRows* kept, MapIndexMemo* memo, MapFileKept* opened)
{
    const MapInfo& m = p->info;
    if (p->x > m.width - 1) p->x = m.width - 1;
    if (p->x < 0) p->x = 0;
    if (p->y > m.height - 1) p->y = m.height - 1;
    if (p->y < 0) p->y = 0;
    int32_t sx = p->x - p->originX + w.x;
    int32_t sy = p->y - p->originY + w.y;
    // A side where the map's first or last column or row is already shown
    // never scrolls.
    bool inView = (sx >= w.scrollLeft || p->originX == 0) && (sx <= w.scrollRight || m.width - p->originX <= w.width) &&
                  (sy >= w.scrollTop || p->originY == 0) && (sy <= w.scrollBottom || m.height - p->originY <= w.height);
    if (!force && inView) return 0;
    // Whole bytes: painting copies rows byte for byte.
    p->originX = std::max<int32_t>(0, (p->x - w.width / 2) & ~7);
    p->originY = std::max<int32_t>(0, p->y - w.height / 2);
    map_paint(path, p->originX, p->originY, w, invert, kept, memo, opened);
    return 1;
}

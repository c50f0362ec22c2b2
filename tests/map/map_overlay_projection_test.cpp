// Waypoints over the map land on the pixel the marker would take for the
// same position, and a waypoint however far off the map stays off it.
#include <gtest/gtest.h>

#include "map/map_view_fixture.h"
#include "views/map_calibration.h"

namespace {

class MapOverlayProjection : public MapViewFixture {};

TEST_F(MapOverlayProjection, WaypointsLandWhereTheMarkerWouldStand)
{
    // 17.3 columns a minute: at W 122 35 a float product gives column 173,
    // the marker's extended-precision one 172.
    const MapCalibration scale{2731.6667f, 7365.0f, -17.3f, -30.0f, 0};
    const float latitude = 2727.0f, longitude = 7355.0f;
    MapPixel marker = map_to_pixel(scale, latitude, longitude);
    ASSERT_EQ(marker.x, 172);
    ctx->settings.flags = FLAG_SHOW_WAYPOINTS;
    ctx->settings.userWaypointsFile = dir.file("user.way");
    write_file(ctx->settings.userWaypointsFile, "4527.0000 12235.0000 0 Mill\n");
    ctx->waypointsChanged = 1;
    open(write_map("area.pcx", 1280, 400, &scale, [](int, int) { return 0; }));

    ASSERT_NE(s->overlay, nullptr);
    EXPECT_EQ(s->overlay->x, marker.x);
    EXPECT_EQ(s->overlay->y, marker.y);
    // The dashed line from the top-left pixel ends on the waypoint.
    set_goto("Mill", latitude, longitude);
    open(ctx->settings.mapFile);
    EXPECT_EQ(s->waypointEndX, marker.x - s->live.originX + s->window.x);
    EXPECT_EQ(s->waypointEndY, marker.y - s->live.originY + s->window.y);
    // The goto waypoint is ringed: its overlay entry is recognised as it.
    int ringLeft = marker.x - s->live.originX + s->window.x - 10;
    EXPECT_EQ(gfx_pixel(ringLeft, marker.y - s->live.originY + s->window.y), 1);
}

TEST_F(MapOverlayProjection, AGotoWaypointFarOffAMapOfHugeScaleStaysOffIt)
{
    // Finite scales, but a waypoint a degree away lies 10^31 pixels off.
    const MapCalibration huge{2731.6667f, 7365.0f, -1e30f, -1e30f, 0};
    set_goto("Far", 2671.6667f, 7305.0f);
    open(write_map("fine.pcx", 1280, 400, &huge, [](int, int) { return 0; }));
    fix_at(2731.6667f, 7365.0f);
    // Both far pixels stop at one limit, so the line from the top-left
    // corner runs at 45 degrees towards the waypoint and ends on the
    // window's bottom edge.
    int bottom = s->window.y + s->window.height - 1;
    EXPECT_EQ(s->waypointEndY, bottom);
    EXPECT_NEAR(s->waypointEndX, bottom - s->window.y, 1);
}

}  // namespace

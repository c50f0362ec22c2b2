// The AIS targets over the map, drawn with the other layers after the trail
// and the waypoints and before the position: each vessel a small triangle
// along its heading (else its course over ground), filled for class A and
// open for class B, with a line of the distance it runs in the setting's
// minutes and its name beside it where no other label is; stale targets
// open and without their line; aids to navigation a diamond with a dot,
// base stations a square with a dot. Targets off the window are not drawn.
#pragma once

#include <cstdint>

#include "map/map_types.h"

struct AppContext;

void ais_layer_draw(AppContext* ctx, const MapPlacement& placement, const MapWindow& window);

// Whether the targets have changed, or moved on, since they were last drawn
// far enough in time for another drawing (a second).
bool ais_layer_due(const AppContext* ctx, uint32_t lastChanges, int64_t lastMs, int64_t nowMs);

// The anchor watch on the Map view: the circle of the anchor's radius round
// the anchor, dotted, drawn with the layers over a repainted map.
#pragma once

struct AppContext;
struct MapPlacement;
struct MapWindow;

void anchor_circle_draw(AppContext* ctx, const MapPlacement& placement, const MapWindow& window);

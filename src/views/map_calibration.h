// Calibrating a map in the Map view: two reference points that the user
// places on the map and types the positions of, the point dialog, saving,
// and the cursor's readout. The arithmetic is in map_projection.h.
#pragma once

#include <cstdint>
#include <string>

#include "map/map_projection.h"
#include "map/map_types.h"

struct AppContext;

// Derives the calibration from the two points into the cursor's placement
// and copies size and calibration to the live one. Points that give no
// calibration (calibration_from_points) are refused with a message and both
// placements stay as they were. 1 when calibrated.
int calibrate_from_points(MapPlacement* cursor, MapPlacement* live, const CalibrationPoint& point1,
                          const CalibrationPoint& point2);

// The point dialog ("Point 1", "Point 2"): on Ok or F10 the typed position
// and the cursor's map pixel become the point's and it is marked set (1);
// Cancel, F9 or Esc leave it as it was (0).
int edit_calibration_point(const char* title, CalibrationPoint* point, const MapPlacement& cursor);

// The calibration keys' work under their busy boxes. A calibration that
// cannot be saved shows an "Error" box naming the file; returns 1 when saved.
int calibration_save(const std::string& mapPath, const MapCalibration& calibration);
void calibration_index_build(const std::string& mapPath);

// The status line in cursor mode: "Map not calibrated", or "Calibrating... "
// / "Moving... " with the cursor's latitude and longitude.
std::string cursor_readout_text(const MapPlacement& cursor, int calibrating);
// Asks the shell to show it on the status line.
void cursor_readout_show(AppContext* ctx, const MapPlacement& cursor, int calibrating);

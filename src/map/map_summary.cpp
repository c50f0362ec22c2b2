// What --info tells of a map: its size, its scales and where its corners lie.
#include <cmath>
#include <cstdio>

#include "map/map_maker.h"
#include "map/map_projection.h"
#include "map/pcx_file.h"

namespace {

// Degrees with the hemisphere, from minutes north or west positive.
std::string degrees(float minutes, char positive, char negative)
{
    char text[32];
    snprintf(text, sizeof text, "%12.7f %c", std::fabs(minutes) / 60.0, minutes >= 0.0f ? positive : negative);
    return text;
}

}  // namespace

int map_summary(const std::string& mapPath, std::string* text, std::string* error)
{
    MapInfo info;
    std::string reason;
    if (!map_read_info(mapPath, &info, &reason)) {
        *error = mapPath + ": " + (reason.empty() ? "can't read it as a map" : reason);
        return 0;
    }
    char line[160];
    snprintf(line, sizeof line, "%s: %d x %d pixels\n", mapPath.c_str(), info.width, info.height);
    *text = line;
    const MapCalibration& c = info.calibration;
    if (!calibration_usable(c)) {
        *text += "Not calibrated\n";
        return 1;
    }
    snprintf(line, sizeof line, "%.6f columns per minute of longitude, %.6f rows per minute of latitude\n",
             std::fabs(c.columnsPerMinute), std::fabs(c.rowsPerMinute));
    *text += line;
    // The outer corners: the edges of the corner pixels, as GIS programs give them.
    struct Corner {
        const char* name;
        int32_t x, y;
    } corners[] = {
        {"Upper left ", 0, 0},
        {"Upper right", info.width, 0},
        {"Lower left ", 0, info.height},
        {"Lower right", info.width, info.height},
    };
    for (const Corner& k : corners) {
        MapPosition at = pixel_to_map(c, k.x, k.y);
        *text += std::string(k.name) + "  " + degrees(at.latitude, 'N', 'S') + "  " +
                 degrees(at.longitude, 'W', 'E') + "\n";
    }
    return 1;
}

/*
 * Formats one waypoint as a line, appends it to the given file and raises waypointsChanged only
 * once the write has succeeded.
 */
#include "views/waypoint_save.h"

#include <string>

#include "nav/coordinates.h"
#include "nav/waypoint_file.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"

bool waypoint_file_append(AppContext* ctx, const char* path, float latitude, float longitude, float altitude,
                          const char* name)
{
    std::string line = waypoint_line_format(minutes_to_nmea(latitude), minutes_to_nmea(longitude), altitude, name);
    std::string error;
    if (!waypoint_lines_append(path, {line}, &error)) {
        // The "|" starts a new line in the box, putting path and reason below the heading.
        std::string text = std::string("Can't save the waypoint|") + path + ": " + error;
        msg_box("Error", text.c_str(), "Ok");
        return false;
    }
    ctx->waypointsChanged = 1;
    return true;
}

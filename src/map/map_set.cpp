// Map sets: the first map made as the size options ask, each next one at a
// scale MAP_SET_STEP times smaller, through the raster or the chart maker.
#include "map/map_set.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "map/pcx_file.h"

namespace {

// The folder and those above it, as mkdir -p; false with the reason.
bool make_folders(const std::string& folder, std::string* reason)
{
    std::string path;
    size_t at = 0;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        path = folder.substr(0, at);
        if (path.empty()) continue;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                *reason = path + ": it is no folder";
                return false;
            }
            continue;
        }
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            *reason = path + ": can't make the folder: " + strerror(errno);
            return false;
        }
    }
    return true;
}

std::string set_name(const std::string& input)
{
    size_t slash = input.find_last_of('/');
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    return name.empty() ? "map" : name;
}

}  // namespace

int map_set_make(const MapMakeOptions& options, const ChartOptions& chart, const MapSetOptions& set,
                 std::vector<std::string>* made, std::string* error)
{
    if (!make_folders(set.folder, error)) return 0;
    const std::string base = set.folder + (set.folder.empty() || set.folder.back() == '/' ? "" : "/") +
                             set_name(options.input);
    MapMakeOptions o = options;
    double pixelsPerMinute = 0;
    for (int i = 1; i <= set.maps; ++i) {
        o.output = base + "-" + std::to_string(i) + ".pcx";
        if (i > 1) {
            o.width = o.height = 0;
            o.pixelsPerMinute = pixelsPerMinute / std::pow(MAP_SET_STEP, i - 1);
        }
        if (!(set.vector ? chart_make(o, chart, error) : map_make(o, error))) return 0;
        made->push_back(o.output);
        if (i == 1) {
            // The scales that follow are taken from the first map as made.
            MapInfo info;
            std::string reason;
            if (!map_read_info(o.output, &info, &reason)) {
                *error = o.output + ": " + (reason.empty() ? "can't read the map just made" : reason);
                return 0;
            }
            pixelsPerMinute = std::fabs(static_cast<double>(info.calibration.rowsPerMinute));
        }
    }
    return 1;
}

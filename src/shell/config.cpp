#include "shell/config.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "nav/coordinates.h"
#include "platform/files/cfg_store.h"
#include "platform/host/host.h"
#include "shell/record/app_context.h"
#include "shell/screen_colours.h"

namespace {

// Numbers and texts in the order they are saved: a key the file lacks is
// added after the last key of its section, so this order is the order of a
// new file. Load reads the same rows.
struct NumberSetting {
    const char* section;
    const char* key;
    int16_t Settings::*field;
    int fallback;
};
const NumberSetting NumberSettings[] = {
    {"main", "Flags", &Settings::flags, 1},
    {"main", "TimezoneMin", &Settings::timezoneMinutes, -480},
    {"units", "Speed", &Settings::speedUnit, 0},
    {"units", "Distance", &Settings::distanceUnit, 0},
    {"units", "Altitude", &Settings::altitudeUnit, 0},
    {"misc", "LogInterval", &Settings::logInterval, 10},
    {"misc", "TimeScale", &Settings::timeScale, 1},
    {"misc", "NumTrails", &Settings::numTrails, 0},
    {"misc", "ScrollDist", &Settings::scrollDist, 0},
};

struct TextSetting {
    const char* section;
    const char* key;
    std::string Settings::*field;
    const char* fallback;
    bool inDir;   // the default is a file in the settings file's folder
};
const TextSetting TextSettings[] = {
    {"misc", "WaypointFilter", &Settings::waypointFilter, "", false},
    {"files", "MasterWaypoints", &Settings::masterWaypointsFile, "master.way", true},
    {"files", "UserWaypoints", &Settings::userWaypointsFile, "user.way", true},
    {"files", "Map", &Settings::mapFile, "map.pcx", true},
    {"files", "Log", &Settings::logFile, "rovan.log", true},
    {"files", "Init", &Settings::initFile, "rovan.ini", true},
    {"files", "Cursor", &Settings::cursorFile, "", false},
    {"files", "WaypointList", &Settings::waypointListFile, "list.way", true},
};

// The serial parameters are bytes: the low 8 bits of the stored number.
struct ByteSetting {
    const char* section;
    const char* key;
    uint8_t Settings::*field;
    int fallback;
};
const ByteSetting CommSettings[] = {
    {"comm", "Control", &Settings::serialControl, 10},
    {"comm", "Interface", &Settings::serialInterface, 0},
};

// The receiver devices behind Com1 and Com2 follow Interface in [comm].
const TextSetting DeviceSettings[] = {
    {"comm", "Com1Device", &Settings::com1Device, "/dev/ttyUSB0", false},
    {"comm", "Com2Device", &Settings::com2Device, "/dev/ttyACM0", false},
};

// The window's place and scale, in a section of their own: they belong to
// the desktop the program runs on, not to the palmtop's settings.
const NumberSetting WindowSettings[] = {
    {"window", "Scale", &Settings::windowScale, 0},
    {"window", "X", &Settings::windowX, 0},
    {"window", "Y", &Settings::windowY, 0},
};

// How the screen is shown, in a section of its own like the window's.
const NumberSetting DisplaySettings[] = {
    {"display", "Colours", &Settings::colours, 0},
};

// AIS, in a section of its own: the program's addition to the palmtop's settings.
const NumberSetting AisSettings[] = {
    {"ais", "VectorMinutes", &Settings::aisVectorMinutes, 6},
};
// The alarms and the live GPX track, each in a section of its own.
const NumberSetting WatchSettings[] = {
    {"alarms", "On", &Settings::alarmsOn, 0},
    {"alarms", "AnchorRadius", &Settings::anchorRadius, 50},
    {"alarms", "AnchorGrace", &Settings::anchorGrace, 20},
    {"alarms", "FixLost", &Settings::fixLostSeconds, 30},
    {"alarms", "OffCourse", &Settings::offCourseMetres, 185},
    {"alarms", "Cpa", &Settings::cpaMetres, 926},
    {"alarms", "Tcpa", &Settings::tcpaMinutes, 10},
    {"track", "EverySeconds", &Settings::trackEverySeconds, 0},
    {"track", "EveryMetres", &Settings::trackEveryMetres, 0},
};
const TextSetting TrackSettings[] = {
    {"track", "File", &Settings::trackFile, "track.gpx", true},
};
// The user's own colours, six hexadecimal digits RRGGBB.
struct ColourSetting {
    const char* section;
    const char* key;
    uint32_t Settings::*field;
    uint32_t fallback;
};
const ColourSetting OwnColourSettings[] = {
    {"display", "Ink", &Settings::ownInk, 0x000000},
    {"display", "Paper", &Settings::ownPaper, 0xFFFFFF},
};

void load_texts(const CfgStore* store, const TextSetting* rows, size_t count, const std::optional<std::string>& dir,
                Settings* s)
{
    for (size_t i = 0; i < count; ++i) {
        const TextSetting& row = rows[i];
        s->*row.field = config_text_or_default(store, row.section, row.key, row.fallback,
                                               row.inDir ? dir : std::nullopt);
    }
}

void save_texts(CfgStore* store, const TextSetting* rows, size_t count, const Settings& s)
{
    for (size_t i = 0; i < count; ++i) cfg_set_string(store, rows[i].section, rows[i].key, s.*rows[i].field);
}

// Big enough for any float in "%.4f", so a stored number is never cut short.
std::string printed(const char* format, double a, double b = 0, double c = 0)
{
    char text[192];
    snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// TimeScale as the store reads it, except that a hand-edited number beyond
// 16 bits (40000) comes in at the nearer end of 0..32767 instead of wrapping
// to a scale that would then be saved back.
int16_t time_scale_setting(const CfgStore* store)
{
    const int stored = cfg_get_int(store, "misc", "TimeScale", 1);
    long value = stored;
    if (std::optional<std::string> text = cfg_get_string(store, "misc", "TimeScale")) {
        const long full = strtol(text->c_str(), nullptr, 0);
        // The number the store read, before it was cut to 16 bits.
        if (static_cast<int16_t>(static_cast<uint16_t>(full & 0xFFFF)) == stored) value = full;
    }
    return static_cast<int16_t>(std::clamp(value, 0L, 32767L));
}

}  // namespace

std::string config_text_or_default(const CfgStore* store, const std::string& section, const std::string& key,
                                   const std::string& fallback, const std::optional<std::string>& dir)
{
    if (std::optional<std::string> stored = cfg_get_string(store, section, key)) return *stored;
    if (dir) return *dir + "/" + fallback;
    return fallback;
}

void config_load(const std::string& programPath, const std::string& configOverride, AppContext* ctx)
{
    CfgStore* store = &ctx->configStore;
    bool inUserFolder = false;
    std::string path = configOverride.empty() ? cfg_path_for_program(programPath, &inUserFolder) : configOverride;
    // The file picker changes the current directory while it browses; a
    // relative name would then save, and find the data files, elsewhere.
    std::error_code ignored;
    if (std::filesystem::path absolute = std::filesystem::absolute(path, ignored); !absolute.empty())
        path = absolute.lexically_normal().string();
    std::string refusal;
    const bool firstRun = !cfg_read(store, path, &refusal) || cfg_empty(store);
    // A device, a FIFO or a file of endless lines named as the settings is
    // a mistake to tell at once, not defaults to run on.
    if (!refusal.empty()) {
        fprintf(stderr, "rovan: can't read settings from %s: %s\n", path.c_str(), refusal.c_str());
        exit(1);
    }
    if (firstRun) {
        // A file that is there but cannot be read must not be replaced by the
        // defaults at the end: the user's settings would be lost.
        std::error_code ignored;
        ctx->configUnreadable = std::filesystem::exists(path, ignored) && !std::filesystem::is_empty(path, ignored);
        cfg_open(store, path);
    }
    store->makeFolder = inUserFolder;

    std::string name = cfg_first_section(store);
    std::optional<std::string> dir;
    if (size_t slash = name.rfind('/'); slash != std::string::npos) dir = name.substr(0, slash);

    Settings& s = ctx->settings;
    // Locations are stored in the numeric form DDDMM.MMMM; a partial scan
    // leaves 0.0 in the fields it did not reach.
    // A hand-edited nan or inf is no number of a place and reads as 0, as
    // the waypoint files read it.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    if (std::optional<std::string> text = cfg_get_string(store, "main", "LastLoc")) {
        float latitude = 0, longitude = 0;
        sscanf(text->c_str(), "%f %f", &latitude, &longitude);
        s.lastLatitude = nmea_to_minutes(finite(latitude));
        s.lastLongitude = nmea_to_minutes(finite(longitude));
    }
    if (std::optional<std::string> text = cfg_get_string(store, "main", "WayLoc")) {
        float latitude = 0, longitude = 0, altitude = 0;
        sscanf(text->c_str(), "%f %f %f", &latitude, &longitude, &altitude);
        s.gotoWaypoint.latitude = nmea_to_minutes(finite(latitude));
        s.gotoWaypoint.longitude = nmea_to_minutes(finite(longitude));
        s.gotoWaypoint.altitude = finite(altitude);
    }
    s.proximity = 1609.34f;
    if (std::optional<std::string> text = cfg_get_string(store, "main", "WayProximity")) {
        s.proximity = 0.0f;
        sscanf(text->c_str(), "%f", &s.proximity);
    }
    s.gotoWaypoint.name = cfg_get_string(store, "main", "WayName").value_or("");

    for (const NumberSetting& row : NumberSettings)
        s.*row.field = static_cast<int16_t>(cfg_get_int(store, row.section, row.key, row.fallback));
    // Local times are the host's until the user chooses otherwise: on a
    // first run, and from a hand-written file that names no zone.
    if (!cfg_get_string(store, "main", "TimezoneMin"))
        s.timezoneMinutes = static_cast<int16_t>(host_utc_offset_minutes(host_time()));
    s.timeScale = time_scale_setting(store);
    load_texts(store, TextSettings, std::size(TextSettings), dir, &s);
    for (const ByteSetting& row : CommSettings)
        s.*row.field = static_cast<uint8_t>(cfg_get_int(store, row.section, row.key, row.fallback) & 0xFF);
    load_texts(store, DeviceSettings, std::size(DeviceSettings), dir, &s);
    for (const NumberSetting& row : WindowSettings)
        s.*row.field = static_cast<int16_t>(cfg_get_int(store, row.section, row.key, row.fallback));
    s.windowPlaced = cfg_get_string(store, "window", "X") && cfg_get_string(store, "window", "Y");
    for (const NumberSetting& row : DisplaySettings)
        s.*row.field = static_cast<int16_t>(cfg_get_int(store, row.section, row.key, row.fallback));
    for (const NumberSetting& row : AisSettings)
        s.*row.field = static_cast<int16_t>(std::clamp(cfg_get_int(store, row.section, row.key, row.fallback), 0, 60));
    for (const NumberSetting& row : WatchSettings)
        s.*row.field = static_cast<int16_t>(cfg_get_int(store, row.section, row.key, row.fallback));
    load_texts(store, TrackSettings, std::size(TrackSettings), dir, &s);
    // A colour that does not read is the default one.
    for (const ColourSetting& row : OwnColourSettings) {
        s.*row.field = row.fallback;
        if (std::optional<std::string> text = cfg_get_string(store, row.section, row.key))
            colour_from_text(*text, &(s.*row.field));
    }
}

bool config_save(AppContext* ctx, std::string* error)
{
    CfgStore* store = &ctx->configStore;
    const Settings& s = ctx->settings;
    cfg_set_string(store, "main", "LastLoc",
                   printed("%.4f %.4f", minutes_to_nmea(s.lastLatitude), minutes_to_nmea(s.lastLongitude)));
    // Without a goto waypoint the file keeps whatever WayLoc and WayName it has.
    if (!s.gotoWaypoint.name.empty()) {
        const Waypoint& w = s.gotoWaypoint;
        cfg_set_string(store, "main", "WayLoc",
                       printed("%.4f %.4f %.1f", minutes_to_nmea(w.latitude), minutes_to_nmea(w.longitude),
                               w.altitude));
        cfg_set_string(store, "main", "WayName", w.name);
    }
    cfg_set_string(store, "main", "WayProximity", printed("%.4f", s.proximity));
    for (const NumberSetting& row : NumberSettings) cfg_set_int(store, row.section, row.key, s.*row.field);
    save_texts(store, TextSettings, std::size(TextSettings), s);
    for (const ByteSetting& row : CommSettings) cfg_set_int(store, row.section, row.key, s.*row.field);
    save_texts(store, DeviceSettings, std::size(DeviceSettings), s);
    for (const NumberSetting& row : DisplaySettings) cfg_set_int(store, row.section, row.key, s.*row.field);
    for (const NumberSetting& row : AisSettings) cfg_set_int(store, row.section, row.key, s.*row.field);
    for (const ColourSetting& row : OwnColourSettings)
        cfg_set_string(store, row.section, row.key, colour_text(s.*row.field));
    // The alarms and the track are written once they are not the defaults
    // (or the file has them): a settings file of a user who never set them
    // stays as it was.
    for (const NumberSetting& row : WatchSettings)
        if (s.*row.field != row.fallback || cfg_get_string(store, row.section, row.key))
            cfg_set_int(store, row.section, row.key, s.*row.field);
    for (const TextSetting& row : TrackSettings) {
        std::string name = cfg_first_section(store);
        const size_t slash = name.rfind('/');
        const std::string fallback = slash == std::string::npos ? row.fallback : name.substr(0, slash + 1) + row.fallback;
        if (s.*row.field != fallback || cfg_get_string(store, row.section, row.key))
            cfg_set_string(store, row.section, row.key, s.*row.field);
    }
    // Only a window has a place to remember; a run without one leaves the
    // section as it was.
    int scale = 0, x = 0, y = 0;
    if (host_window_geometry(&scale, &x, &y)) {
        ctx->settings.windowScale = static_cast<int16_t>(scale);
        ctx->settings.windowX = static_cast<int16_t>(x);
        ctx->settings.windowY = static_cast<int16_t>(y);
        ctx->settings.windowPlaced = true;
        for (const NumberSetting& row : WindowSettings) cfg_set_int(store, row.section, row.key, s.*row.field);
    }

    std::string path = cfg_first_section(store);
    std::string reason = "it could not be read at start, so it is left as it was";
    bool ok = !ctx->configUnreadable && cfg_write(store, &reason);
    cfg_free(store);
    if (!ok && error) *error = path + ": " + reason;
    return ok;
}

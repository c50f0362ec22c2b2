// The Misc dialog: recording interval, playback speed, time zone, the
// arrival radius in the chosen distance unit, daylight saving and checksums.
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "nav/coordinates.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"
#include "shell/settings_dialogs.h"

namespace {

enum { MISC_INTERVAL = 2, MISC_SCALE = 3, MISC_TIMEZONE = 4, MISC_PROXIMITY = 5, MISC_DST = 6, MISC_CHECKSUMS = 7 };

constexpr double METRES_PER_NM = 1852.0;

const DialogItemSpec kMiscItems[] = {
    {ItemKind::Button, 133, 128, 40, 25, "Ok"},
    {ItemKind::Button, 198, 128, 80, 25, "Cancel"},
    {ItemKind::Edit, 60, 7, 328, 14, "Log Interval (in seconds) "},
    {ItemKind::Edit, 10, 27, 378, 14, "Log Playback Time Scale Factor "},
    {ItemKind::Edit, 20, 47, 368, 14, "Time Zone (in minutes: -W,+E) "},
    {ItemKind::Edit, 50, 67, 338, 14, "Waypoint proximity (in nm) "},
    {ItemKind::CheckBox, 10, 89, 15, 15, " Daylight Savings Time"},
    {ItemKind::CheckBox, 10, 109, 15, 15, " Require NMEA checksums"},
};

// The proximity label names the unit its number is in: "(in KM) ".
std::string proximity_label(const char* unit)
{
    const std::string_view label = kMiscItems[MISC_PROXIMITY].label;
    const size_t close = label.find(')');
    if (close == std::string_view::npos || close < 2) return std::string(label);
    return std::string(label.substr(0, close - 2)) + unit + std::string(label.substr(close));
}

}  // namespace

void misc_dialog(AppContext* ctx)
{
    Settings& s = ctx->settings;
    const UnitEntry& unit = distance_unit(s.distanceUnit);
    Dialog d;
    dlg_init(&d, 402, 174, kMiscItems, static_cast<int>(std::size(kMiscItems)), MISC_INTERVAL);
    dlg_item_send(&d, MISC_INTERVAL, number_text(s.logInterval));
    dlg_item_send(&d, MISC_SCALE, number_text(s.timeScale));
    dlg_item_send(&d, MISC_TIMEZONE, number_text(s.timezoneMinutes));
    char proximity[64];
    snprintf(proximity, sizeof proximity, "%.4f", s.proximity / METRES_PER_NM * unit.factor);
    dlg_item_send(&d, MISC_PROXIMITY, proximity);
    dlg_item_set_label(&d, MISC_PROXIMITY, proximity_label(unit.label));
    dlg_item_send_state(&d, MISC_DST, s.flags & FLAG_DAYLIGHT_SAVING);
    dlg_item_send_state(&d, MISC_CHECKSUMS, s.flags & FLAG_REQUIRE_CHECKSUMS);

    DialogSpec setup = settings_dialog_spec(&d, "Misc");
    if (settings_accepted(dialog_run_modal(&setup))) {
        s.flags = with_flag(s.flags, FLAG_DAYLIGHT_SAVING, dlg_item_query_state(&d, MISC_DST));
        s.flags = with_flag(s.flags, FLAG_REQUIRE_CHECKSUMS, dlg_item_query_state(&d, MISC_CHECKSUMS));
        // 0 is no interval and no speed: those keep what they had.
        if (int16_t interval = number_from_text(dlg_item_query(&d, MISC_INTERVAL))) s.logInterval = interval;
        if (int16_t scale = number_from_text(dlg_item_query(&d, MISC_SCALE))) s.timeScale = scale;
        s.timezoneMinutes = number_from_text(dlg_item_query(&d, MISC_TIMEZONE));
        // A radius that is not a number keeps the old one; converting the old
        // metres as if they were the unit would multiply it.
        float typed = 0;
        if (sscanf(dlg_item_query(&d, MISC_PROXIMITY).c_str(), "%f", &typed) == 1)
            s.proximity = static_cast<float>(static_cast<double>(typed) / unit.factor * METRES_PER_NM);
    }
    dlg_close(&d);
}

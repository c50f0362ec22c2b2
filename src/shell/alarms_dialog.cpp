// The Alarms dialog: each alarm switched on or off with its limit; the
// off-course limit in the chosen distance unit.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "nav/alarm_watch.h"
#include "nav/coordinates.h"
#include "platform/ui/ui.h"
#include "shell/alarms.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"

namespace {

enum {
    ALARMS_ARRIVAL = 2,
    ALARMS_ANCHOR = 3,
    ALARMS_RADIUS = 4,
    ALARMS_GRACE = 5,
    ALARMS_FIX_LOST = 6,
    ALARMS_FIX_SECONDS = 7,
    ALARMS_OFF_COURSE = 8,
    ALARMS_LIMIT = 9,
};

constexpr double METRES_PER_NM = 1852.0;

const DialogItemSpec kAlarmsItems[] = {
    {ItemKind::Button, 133, 148, 40, 25, "Ok"},
    {ItemKind::Button, 198, 148, 80, 25, "Cancel"},
    {ItemKind::CheckBox, 10, 8, 15, 15, " Arrival at the goto waypoint"},
    {ItemKind::CheckBox, 10, 30, 15, 15, " Anchor watch"},
    {ItemKind::Edit, 40, 50, 348, 14, "Radius (in metres) "},
    {ItemKind::Edit, 40, 68, 348, 14, "Grace period (in seconds) "},
    {ItemKind::CheckBox, 10, 88, 15, 15, " Fix lost"},
    {ItemKind::Edit, 130, 88, 258, 14, "after (seconds) "},
    {ItemKind::CheckBox, 10, 114, 15, 15, " Off course"},
    {ItemKind::Edit, 130, 114, 258, 14, "XTE beyond (in NM) "},
};

// "XTE beyond (in KM) ": the label names the unit its number is in.
std::string limit_label(const char* unit) { return std::string("XTE beyond (in ") + unit + ") "; }

// A number typed, or the old value when the text is none or out of range.
int16_t typed_or(const std::string& text, int16_t old, int least)
{
    int value = 0;
    char extra = 0;
    if (sscanf(text.c_str(), "%d %c", &value, &extra) != 1 || value < least || value > INT16_MAX) return old;
    return static_cast<int16_t>(value);
}

}  // namespace

void alarms_dialog(AppContext* ctx)
{
    Settings& s = ctx->settings;
    const UnitEntry& unit = distance_unit(s.distanceUnit);
    Dialog d;
    dlg_init(&d, 402, 194, kAlarmsItems, static_cast<int>(std::size(kAlarmsItems)), ALARMS_ARRIVAL);
    dlg_item_send_state(&d, ALARMS_ARRIVAL, s.alarmsOn & ALARM_ON_ARRIVAL);
    dlg_item_send_state(&d, ALARMS_ANCHOR, s.alarmsOn & ALARM_ON_ANCHOR);
    dlg_item_send_state(&d, ALARMS_FIX_LOST, s.alarmsOn & ALARM_ON_FIX_LOST);
    dlg_item_send_state(&d, ALARMS_OFF_COURSE, s.alarmsOn & ALARM_ON_OFF_COURSE);
    dlg_item_send(&d, ALARMS_RADIUS, number_text(s.anchorRadius));
    dlg_item_send(&d, ALARMS_GRACE, number_text(s.anchorGrace));
    dlg_item_send(&d, ALARMS_FIX_SECONDS, number_text(s.fixLostSeconds));
    char limit[32];
    snprintf(limit, sizeof limit, "%.3f", s.offCourseMetres / METRES_PER_NM * unit.factor);
    dlg_item_send(&d, ALARMS_LIMIT, limit);
    dlg_item_set_label(&d, ALARMS_LIMIT, limit_label(unit.label));

    DialogSpec setup = settings_dialog_spec(&d, "Alarms");
    if (settings_accepted(dialog_run_modal(&setup))) {
        int on = 0;
        if (dlg_item_query_state(&d, ALARMS_ARRIVAL)) on |= ALARM_ON_ARRIVAL;
        if (dlg_item_query_state(&d, ALARMS_ANCHOR)) on |= ALARM_ON_ANCHOR;
        if (dlg_item_query_state(&d, ALARMS_FIX_LOST)) on |= ALARM_ON_FIX_LOST;
        if (dlg_item_query_state(&d, ALARMS_OFF_COURSE)) on |= ALARM_ON_OFF_COURSE;
        s.alarmsOn = static_cast<int16_t>(on);
        s.anchorRadius = typed_or(dlg_item_query(&d, ALARMS_RADIUS), s.anchorRadius, 1);
        s.anchorGrace = typed_or(dlg_item_query(&d, ALARMS_GRACE), s.anchorGrace, 0);
        s.fixLostSeconds = typed_or(dlg_item_query(&d, ALARMS_FIX_SECONDS), s.fixLostSeconds, 1);
        // A limit that is not a number keeps the old one.
        double typed = 0;
        if (sscanf(dlg_item_query(&d, ALARMS_LIMIT).c_str(), "%lf", &typed) == 1 && typed > 0) {
            const double metres = typed / unit.factor * METRES_PER_NM;
            if (metres >= 1 && metres <= INT16_MAX) s.offCourseMetres = static_cast<int16_t>(std::lround(metres));
        }
    }
    dlg_close(&d);
}

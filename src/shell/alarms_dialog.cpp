// The Alarms dialog: each alarm switched on or off with its limits; the
// off-course limit and the collision alarm's closest approach in the chosen
// distance unit.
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
    ALARMS_COLLISION = 10,
    ALARMS_CPA = 11,
    ALARMS_TCPA = 12,
};

constexpr double METRES_PER_NM = 1852.0;

// Eight rows in the height of the screen; the number fields share the right
// edge, clear of the check boxes' names.
const DialogItemSpec kAlarmsItems[] = {
    {ItemKind::Button, 192, 154, 40, 25, "Ok"},
    {ItemKind::Button, 257, 154, 80, 25, "Cancel"},
    {ItemKind::CheckBox, 10, 6, 15, 15, " Arrival at the goto waypoint"},
    {ItemKind::CheckBox, 10, 24, 15, 15, " Anchor watch"},
    {ItemKind::Edit, 40, 42, 466, 14, "Radius (in metres) "},
    {ItemKind::Edit, 40, 58, 466, 14, "Grace period (in seconds) "},
    {ItemKind::CheckBox, 10, 76, 15, 15, " Fix lost"},
    {ItemKind::Edit, 150, 76, 356, 14, "after (seconds) "},
    {ItemKind::CheckBox, 10, 96, 15, 15, " Off course"},
    {ItemKind::Edit, 150, 96, 356, 14, "XTE beyond (in NM) "},
    {ItemKind::CheckBox, 10, 116, 15, 15, " Collision"},
    {ItemKind::Edit, 150, 116, 356, 14, "CPA within (in NM) "},
    {ItemKind::Edit, 150, 132, 356, 14, "TCPA within (minutes) "},
};

// "XTE beyond (in KM) ": the label names the unit its number is in.
std::string unit_label(const char* what, const char* unit) { return std::string(what) + " (in " + unit + ") "; }

// Metres in the chosen distance unit, as typed.
std::string distance_text(int metres, const UnitEntry& unit)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f", metres / METRES_PER_NM * unit.factor);
    return text;
}

// A distance typed in the unit, in whole metres; the old value when the text
// is not a number or out of range.
int16_t typed_metres(const std::string& text, int16_t old, const UnitEntry& unit)
{
    double typed = 0;
    if (sscanf(text.c_str(), "%lf", &typed) != 1 || !(typed > 0)) return old;
    const double metres = typed / unit.factor * METRES_PER_NM;
    if (metres < 1 || metres > INT16_MAX) return old;
    return static_cast<int16_t>(std::lround(metres));
}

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
    dlg_init(&d, 520, 194, kAlarmsItems, static_cast<int>(std::size(kAlarmsItems)), ALARMS_ARRIVAL);
    dlg_item_send_state(&d, ALARMS_ARRIVAL, s.alarmsOn & ALARM_ON_ARRIVAL);
    dlg_item_send_state(&d, ALARMS_ANCHOR, s.alarmsOn & ALARM_ON_ANCHOR);
    dlg_item_send_state(&d, ALARMS_FIX_LOST, s.alarmsOn & ALARM_ON_FIX_LOST);
    dlg_item_send_state(&d, ALARMS_OFF_COURSE, s.alarmsOn & ALARM_ON_OFF_COURSE);
    dlg_item_send_state(&d, ALARMS_COLLISION, s.alarmsOn & ALARM_ON_COLLISION);
    dlg_item_send(&d, ALARMS_RADIUS, number_text(s.anchorRadius));
    dlg_item_send(&d, ALARMS_GRACE, number_text(s.anchorGrace));
    dlg_item_send(&d, ALARMS_FIX_SECONDS, number_text(s.fixLostSeconds));
    dlg_item_send(&d, ALARMS_LIMIT, distance_text(s.offCourseMetres, unit));
    dlg_item_set_label(&d, ALARMS_LIMIT, unit_label("XTE beyond", unit.label));
    dlg_item_send(&d, ALARMS_CPA, distance_text(s.cpaMetres, unit));
    dlg_item_set_label(&d, ALARMS_CPA, unit_label("CPA within", unit.label));
    dlg_item_send(&d, ALARMS_TCPA, number_text(s.tcpaMinutes));

    DialogSpec setup = settings_dialog_spec(&d, "Alarms");
    if (settings_accepted(dialog_run_modal(&setup))) {
        int on = 0;
        if (dlg_item_query_state(&d, ALARMS_ARRIVAL)) on |= ALARM_ON_ARRIVAL;
        if (dlg_item_query_state(&d, ALARMS_ANCHOR)) on |= ALARM_ON_ANCHOR;
        if (dlg_item_query_state(&d, ALARMS_FIX_LOST)) on |= ALARM_ON_FIX_LOST;
        if (dlg_item_query_state(&d, ALARMS_OFF_COURSE)) on |= ALARM_ON_OFF_COURSE;
        if (dlg_item_query_state(&d, ALARMS_COLLISION)) on |= ALARM_ON_COLLISION;
        s.alarmsOn = static_cast<int16_t>(on);
        s.anchorRadius = typed_or(dlg_item_query(&d, ALARMS_RADIUS), s.anchorRadius, 1);
        s.anchorGrace = typed_or(dlg_item_query(&d, ALARMS_GRACE), s.anchorGrace, 0);
        s.fixLostSeconds = typed_or(dlg_item_query(&d, ALARMS_FIX_SECONDS), s.fixLostSeconds, 1);
        s.tcpaMinutes = typed_or(dlg_item_query(&d, ALARMS_TCPA), s.tcpaMinutes, 1);
        // A limit that is not a number keeps the old one.
        s.offCourseMetres = typed_metres(dlg_item_query(&d, ALARMS_LIMIT), s.offCourseMetres, unit);
        s.cpaMetres = typed_metres(dlg_item_query(&d, ALARMS_CPA), s.cpaMetres, unit);
    }
    dlg_close(&d);
}

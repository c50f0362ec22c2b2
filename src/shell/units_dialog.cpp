// The Units dialog: distance, speed and altitude units, one radio group each.
#include <iterator>

#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"
#include "shell/settings_dialogs.h"

namespace {

// Indexes into kUnitsItems of the first radio of each group. Two buttons and three group boxes
// take 0 to 4, so distance starts at 5, speed at 8 and altitude at 11; adding or moving a table
// item means changing these too.
enum { UNITS_DISTANCE = 5, UNITS_SPEED = 8, UNITS_ALTITUDE = 11 };

// The radios of a group stand in one unbroken run, because the group calls below get only a first
// index and a count.
const DialogItemSpec kUnitsItems[] = {
    {ItemKind::Button, 344, 111, 40, 25, "OK"},
    {ItemKind::Button, 434, 111, 80, 25, "Cancel"},
    {ItemKind::GroupBox, 17, 10, 222, 74, "Distance"},
    {ItemKind::GroupBox, 247, 10, 332, 74, "Speed"},
    {ItemKind::GroupBox, 17, 89, 222, 54, "Altitude"},
    {ItemKind::Radio, 27, 34, 0, 0, "Statute Miles (SM)", 1},
    {ItemKind::Radio, 27, 54, 0, 0, "Nautical Miles (NM)", 1},
    {ItemKind::Radio, 27, 74, 0, 0, "Kilometers (KM)", 1},
    {ItemKind::Radio, 257, 34, 0, 0, "Statute Miles Per Hour (MPH)", 2},
    {ItemKind::Radio, 257, 54, 0, 0, "Nautical Miles Per Hour (KTS)", 2},
    {ItemKind::Radio, 257, 74, 0, 0, "Kilometers Per Hour (KMH)", 2},
    {ItemKind::Radio, 27, 112, 0, 0, "Feet (FT)", 3},
    {ItemKind::Radio, 27, 132, 0, 0, "Meters (MT)", 3},
};

}  // namespace

void units_dialog(AppContext* ctx)
{
    Settings& s = ctx->settings;
    Dialog d;
    dlg_init(&d, 610, 162, kUnitsItems, static_cast<int>(std::size(kUnitsItems)), 0);
    radio_group_set(&d, UNITS_DISTANCE, 3, s.distanceUnit);
    radio_group_set(&d, UNITS_SPEED, 3, s.speedUnit);
    radio_group_set(&d, UNITS_ALTITUDE, 2, s.altitudeUnit);

    DialogSpec setup = settings_dialog_spec(&d, "Units");
    // The settings change only after an accepted run; any other ending leaves all three units as
    // they were.
    if (settings_accepted(dialog_run_modal(&setup))) {
        // The speed already in the fix keeps its old unit until the next sentence.
        s.distanceUnit = static_cast<int16_t>(radio_group_read(&d, UNITS_DISTANCE, 3, s.distanceUnit));
        s.speedUnit = static_cast<int16_t>(radio_group_read(&d, UNITS_SPEED, 3, s.speedUnit));
        s.altitudeUnit = static_cast<int16_t>(radio_group_read(&d, UNITS_ALTITUDE, 2, s.altitudeUnit));
    }
    // Reached on both paths, and only after the radios have been read through d.
    dlg_close(&d);
}

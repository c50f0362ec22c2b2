// The Display dialog: the colours the screen is shown in, and the two of
// the user's own.
#include <iterator>

#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "shell/screen_colours.h"
#include "shell/settings_dialog_kit.h"
#include "shell/settings_dialogs.h"

namespace {

// Positions in kDisplayItems, counted from 0: row 3 is the first radio button, rows 7 and 8 are
// the two edit fields. A row added or moved above them shifts these numbers.
enum { DISPLAY_COLOURS = 3, DISPLAY_INK = 7, DISPLAY_PAPER = 8 };
// The radio buttons fill rows 3 to 6, so the group ends just before DISPLAY_INK.
constexpr int COLOUR_CHOICES = 4;

const DialogItemSpec kDisplayItems[] = {
    {ItemKind::Button, 215, 116, 40, 25, "OK"},
    {ItemKind::Button, 285, 116, 80, 25, "Cancel"},
    {ItemKind::GroupBox, 17, 10, 292, 96, "Colours"},
    {ItemKind::Radio, 27, 32, 0, 0, "Day (black on white)", 1},
    {ItemKind::Radio, 27, 50, 0, 0, "Night (red on black)", 1},
    {ItemKind::Radio, 27, 68, 0, 0, "Inverse (white on black)", 1},
    {ItemKind::Radio, 27, 86, 0, 0, "My own colours", 1},
    {ItemKind::Edit, 347, 32, 210, 14, "Ink (RRGGBB) "},
    {ItemKind::Edit, 327, 52, 230, 14, "Paper (RRGGBB) "},
};

}  // namespace

void display_dialog(AppContext* ctx)
{
    Settings& s = ctx->settings;
    Dialog d;
    dlg_init(&d, 580, 166, kDisplayItems, static_cast<int>(std::size(kDisplayItems)), 0);
    radio_group_set(&d, DISPLAY_COLOURS, COLOUR_CHOICES, s.colours);
    dlg_item_send(&d, DISPLAY_INK, colour_text(s.ownInk));
    dlg_item_send(&d, DISPLAY_PAPER, colour_text(s.ownPaper));

    DialogSpec setup = settings_dialog_spec(&d, "Display");
    if (settings_accepted(dialog_run_modal(&setup))) {
        // Settings change only in this branch, and the items are read before dlg_close. The two
        // colours are taken separately, so a mistyped ink does not stop a good paper from being
        // kept.
        s.colours = static_cast<int16_t>(radio_group_read(&d, DISPLAY_COLOURS, COLOUR_CHOICES, s.colours));
        // A colour that is not six hexadecimal digits keeps the one it had.
        colour_from_text(dlg_item_query(&d, DISPLAY_INK), &s.ownInk);
        colour_from_text(dlg_item_query(&d, DISPLAY_PAPER), &s.ownPaper);
    }
    dlg_close(&d);
    // Runs after Cancel too, when the settings are still those the dialog opened with.
    screen_colours_apply(s);
}

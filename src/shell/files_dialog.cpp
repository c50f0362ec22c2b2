// The Files dialog: the seven data file names, each with a file browser on
// Control-B.
#include <iterator>
#include <string>

#include "platform/host/keys.h"
#include "platform/ui/ui.h"
#include "shell/file_picker.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"
#include "shell/settings_dialogs.h"
#include "shell/views.h"
#include "views/map_view.h"

namespace {

constexpr int FILES_FIRST = 2;   // the seven fields are items 2 to 8
constexpr int CTRL_B = 2;        // its character code, whatever the scan code
constexpr int FILES_HINT = 9;    // the static text that names Control-B

const DialogItemSpec kFilesItems[] = {
    {ItemKind::Button, 561, 22, 38, 25, "Ok"},
    {ItemKind::Button, 538, 72, 80, 25, "Cancel"},
    {ItemKind::Edit, 12, 4, 514, 14, "Master Waypoints "},
    {ItemKind::Edit, 32, 22, 494, 14, "User Waypoints "},
    {ItemKind::Edit, 102, 42, 424, 14, "PCX Map "},
    {ItemKind::Edit, 142, 62, 384, 14, "Log "},
    {ItemKind::Edit, 132, 82, 394, 14, "Init "},
    {ItemKind::Edit, 112, 102, 414, 14, "Cursor "},
    {ItemKind::Edit, 42, 122, 484, 14, "Waypoint List "},
    {ItemKind::Static, 187, 142, 320, 10, "Press Control-B for file browser"},
};

// What the browser lists for each field, in field order.
const char* const kPatterns[] = {"*.way", "*.way", "*.pcx", "*.log", "*.ini", "*.icn", "*.way"};
constexpr int FILE_COUNT = static_cast<int>(std::size(kPatterns));

std::string* file_setting(Settings& s, int index)
{
    std::string* names[] = {&s.masterWaypointsFile, &s.userWaypointsFile, &s.mapFile, &s.logFile,
                            &s.initFile, &s.cursorFile, &s.waypointListFile};
    static_assert(std::size(names) == std::size(kPatterns));
    return names[index];
}

// The browser opens in the field's folder; a name without one is tried as a
// folder itself. A chosen path replaces the field's text.
void browse(Dialog* d, int field)
{
    std::string text = dlg_item_query(d, field);
    size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? text : text.substr(0, slash);
    if (std::optional<std::string> chosen = pick_file(folder, kPatterns[field - FILES_FIRST]))
        dlg_item_send(d, field, *chosen);
    else
        dlg_item_send(d, field, text);
}

}  // namespace

void files_dialog(AppContext* ctx)
{
    Settings& s = ctx->settings;
    Dialog d;
    dlg_init(&d, 635, 167, kFilesItems, static_cast<int>(std::size(kFilesItems)), FILES_FIRST);
    for (int i = 0; i < FILE_COUNT; ++i) dlg_item_send(&d, FILES_FIRST + i, *file_setting(s, i));

    DialogSpec setup = settings_dialog_spec(&d, "Files");
    int key = 0;
    bool accepted = false;
    const std::string mapBefore = s.mapFile;
    for (;;) {
        int result = dialog_run_step(&setup, &key);
        if (settings_accepted(result)) {
            for (int i = 0; i < FILE_COUNT; ++i) *file_setting(s, i) = dlg_item_query(&d, FILES_FIRST + i);
            ctx->proximityArmed = 1;
            ctx->waypointsChanged = 1;
            accepted = true;
            break;
        }
        if (result != DLG_UNTAKEN) break;
        int field = dlg_focused(&d);
        // A click on the hint "Press Control-B for file browser" does what it says.
        const bool browseAsked = key == -1 ? d.clicked == FILES_HINT : key_char(key) == CTRL_B;
        if (!browseAsked || field < FILES_FIRST || field >= FILES_FIRST + FILE_COUNT) continue;
        browse(&d, field);
        fkey_labels_set(setup.labels);   // the dialog's own labels, whatever the browser showed
    }
    dlg_close(&d);
    // A new map shows at once.
    if (int again = accepted ? map_view_settings_changed(ctx, s.mapFile != mapBefore) : -1; again >= 0)
        view_select(ctx, again);
}

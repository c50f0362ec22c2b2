/*
 * Builds the key help as plain text rows and shows them in a scrolling list. The rows begin with
 * the current view's own keys, go on with the function keys that select views, and end with fixed
 * tables for the program, the menu and dialogs. They are made from the context at each call, so
 * they follow the current view and the view list.
 */
#include "shell/keys_page.h"

#include <cstdio>
#include <iterator>

#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"

namespace {
// These values are positions in KEYS_ITEMS, so the two must change together.
enum { KEYS_OK = 0, KEYS_LIST = 1 };

const DialogItemSpec KEYS_ITEMS[] = {
    {ItemKind::Button, 270, 128, 60, 25, "Ok"},
    {ItemKind::ListBox, 10, 12, 580, 112, "Keys"},
};

// The shell's keys, whatever the view.
const KeyHelp PROGRAM_KEYS[] = {
    {"F8 SaveWay", "save the fix as a waypoint"},
    {"F9 Start, Stop", "start or stop tracking"},
    {"F10 More...", "the next page of key labels, when shown"},
    {"Space", "the next view"},
    {"a", "the AIS targets, by CPA or by range"},
    {"F12, Alt+F10, Menu", "the main menu"},
    {"Click the title line", "the main menu"},
    {"Click a key box", "what its key does"},
    {"F11", "full screen and back (in a window)"},
    {nullptr, nullptr},
};
const KeyHelp MENU_KEYS[] = {
    {"Underlined letter", "open that pull-down, choose that item"},
    {"Left, Right", "the previous, the next pull-down"},
    {"Up, Down, Enter", "move in a pull-down, choose"},
    {"Esc, click outside", "leave the menu"},
    {nullptr, nullptr},
};
const KeyHelp DIALOG_KEYS[] = {
    {"Tab, Shift+Tab", "the next, the previous item"},
    {"Left, Right", "the same, outside edit fields"},
    {"Space", "push a button, switch a box or radio"},
    {"Enter", "push the button, else the next item"},
    {"Up Down PgUp PgDn Home End", "move in a list"},
    {"Ctrl+B", "browse for a file (Files dialog)"},
    {"F2, Ctrl+B", "the devices present (Comm dialog)"},
    {"F10", "OK"},
    {"F9, Esc", "Cancel"},
    {"Click", "focus, push, switch or place the cursor"},
    {"Double click a list entry", "choose it, as F10"},
    {nullptr, nullptr},
};

// Pads the keys to 27 columns so that the actions line up; longer keys push their action to the
// right. Text beyond 159 characters is cut.
std::string row(const char* keys, const char* action)
{
    char text[160];
    snprintf(text, sizeof text, "%-27s %s", keys, action);
    return text;
}

// Stops at the entry whose keys are null, so a table passed here must end with one.
void add_rows(std::vector<std::string>* rows, const KeyHelp* list)
{
    for (; list->keys; ++list) rows->push_back(row(list->keys, list->action));
}
}  // namespace

std::vector<std::string> keys_page_rows(AppContext* ctx)
{
    std::vector<std::string> rows;
    const View* current = ctx->currentView;
    char heading[64];
    snprintf(heading, sizeof heading, "The %s view:", current ? current->title : "");
    rows.push_back(heading);
    if (current && current->keysHelp) {
        add_rows(&rows, current->keysHelp);
    } else if (current && current->extraKeys) {
        // The view's own labels follow the view names on the bar.
        int slot = 0;
        // Counts the views that hold a function key; the labels take the keys after them. With
        // four such views the first label becomes F5, and labels past F7 are left out.
        for (const View* v = ctx->views; v; v = v->next) slot += (v->flags & VIEW_NO_FKEY) ? 0 : 1;
        for (const char* const* label = current->extraKeys; *label && slot < 7; ++label, ++slot)
            rows.push_back(row(("F" + std::to_string(slot + 1) + " " + *label).c_str(), "the view's own key"));
    } else {
        rows.push_back(row("", "no keys of its own"));
    }

    rows.push_back("The program:");
    int slot = 0;
    // A view flagged VIEW_NO_FKEY uses up no number: if the second of three views is flagged, the
    // third is F2.
    for (const View* v = ctx->views; v && slot < 7; v = v->next) {
        if (v->flags & VIEW_NO_FKEY) continue;
        std::string keys = "F" + std::to_string(++slot) + " " + v->shortName;
        rows.push_back(row(keys.c_str(), (std::string("the ") + v->title + " view").c_str()));
    }
    add_rows(&rows, PROGRAM_KEYS);
    rows.push_back("In the menu:");
    add_rows(&rows, MENU_KEYS);
    rows.push_back("In dialogs:");
    add_rows(&rows, DIALOG_KEYS);
    return rows;
}

void keys_page(AppContext* ctx)
{
    Dialog d;
    dlg_init(&d, 600, 170, KEYS_ITEMS, static_cast<int>(std::size(KEYS_ITEMS)), KEYS_LIST);
    for (const std::string& text : keys_page_rows(ctx)) list_append(&d, KEYS_LIST, text);
    list_select(&d, KEYS_LIST, 0);
    // The tenth label belongs to F10. The result of the run is dropped because the page changes
    // nothing.
    DialogSpec setup{&d, "Keys", {"", "", "", "", "", "", "", "", "", "OK"}};
    dialog_run_modal(&setup);
    dlg_close(&d);
}

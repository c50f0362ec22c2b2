// The file picker: an edit field with a file name or a pattern, the folder
// being browsed, its matching files and its subfolders. Browsing really
// changes the process's current directory; the one from before comes back
// when the picker closes.
#include "shell/file_picker.h"

#include <iterator>

#include "platform/files/directory.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace {

enum PickItem { PICK_OK, PICK_CANCEL, PICK_NAME, PICK_DIR_LABEL, PICK_DIR, PICK_FILES, PICK_DIRS };

const DialogItemSpec kPickItems[] = {
    {ItemKind::Button, 446, 7, 80, 25, "Ok"},
    {ItemKind::Button, 446, 57, 80, 25, "Cancel"},
    {ItemKind::Edit, 9, 10, 404, 14, "File To &Open "},
    {ItemKind::Static, 13, 32, 90, 10, "Directory:"},
    {ItemKind::Static, 120, 31, 264, 14, nullptr},
    {ItemKind::ListBox, 8, 53, 183, 96, "&Files"},
    {ItemKind::ListBox, 228, 53, 184, 96, "&Directories"},
};

constexpr int PICK_WIDTH = 570, PICK_HEIGHT = 167;

bool has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool is_focus_key(int key) { return key == KEY_TAB || key == KEY_SHIFT_TAB || key == KEY_LEFT || key == KEY_RIGHT; }

std::string joined(const std::string& directory, const std::string& name)
{
    // The root already ends in the separator.
    if (directory.empty() || directory == "/") return "/" + name;
    return directory + "/" + name;
}

// A list entry moved to: a file's name, or a subfolder with the pattern, goes
// into the edit field. An empty list leaves the field as it is.
void take_selection(Dialog* d, int list, const std::string& pattern)
{
    std::string chosen = list_selected_text(d, list);
    if (chosen.empty()) return;
    dlg_item_send(d, PICK_NAME, list == PICK_FILES ? chosen : chosen + "/" + pattern);
}

// Keys until the user decides: true to take the edit field's text, false
// when the picker is cancelled.
bool run_until_decision(Dialog* d, const std::string& pattern)
{
    for (;;) {
        const InputEvent input = input_read();
        const int key = input.isPointer ? -1 : input.key;   // -1: a click, no key
        int before = dlg_focused(d);
        // The kit's Enter would move the focus on; here it decides on the item it was on.
        if (key_char(key) == '\r') {
            if (before == PICK_CANCEL) return false;
            if (before == PICK_FILES || before == PICK_DIRS) take_selection(d, before, pattern);
            return true;
        }
        int result = dlg_input(d, input);
        if (result == DLG_CANCEL || result == PICK_CANCEL) return false;
        if (result == PICK_OK) return true;
        if (result == DLG_OK) return dlg_focused(d) != PICK_CANCEL;
        if (is_focus_key(key)) continue;
        int now = dlg_focused(d);
        if (result == DLG_HANDLED && (now == PICK_FILES || now == PICK_DIRS)) take_selection(d, now, pattern);
    }
}

}  // namespace

void change_to_path(const std::string& path) { dir_change(path.empty() ? "/" : path); }

void fill_file_picker(Dialog* dialog, const std::string& directory, const std::string& pattern)
{
    dlg_item_send(dialog, PICK_NAME, pattern);
    change_to_path(directory);
    const std::string current = dir_current();
    dlg_item_send(dialog, PICK_DIR, current);
    list_clear(dialog, PICK_FILES);
    list_clear(dialog, PICK_DIRS);
    for (const DirEntry& entry : dir_read(".")) {
        const std::string& name = entry.name;
        // Hidden names stay out, but ".." leads up (the root has no parent).
        bool up = name == "..";
        if (name[0] == '.' && !up) continue;
        if (up && current == "/") continue;
        if (entry.isDirectory)
            list_insert_sorted(dialog, PICK_DIRS, name);
        else if (pattern_match(pattern, name))
            list_insert_sorted(dialog, PICK_FILES, name);
    }
    list_select(dialog, PICK_FILES, 0);
    list_select(dialog, PICK_DIRS, 0);
}

void file_picker_init(Dialog* dialog)
{
    dlg_init(dialog, PICK_WIDTH, PICK_HEIGHT, kPickItems, static_cast<int>(std::size(kPickItems)), PICK_NAME);
}

std::optional<std::string> pick_file(const std::string& startDirectory, const std::string& pattern)
{
    DirectoryKeeper keeper;
    Dialog d;
    file_picker_init(&d);
    dlg_open(&d, (SCREEN_WIDTH - PICK_WIDTH) / 2, (SCREEN_HEIGHT - PICK_HEIGHT) / 2, "Pick File");

    std::string directory = startDirectory;
    std::string shown = pattern;
    std::optional<std::string> result;
    fill_file_picker(&d, directory, shown);
    for (;;) {
        if (!run_until_decision(&d, shown)) break;
        std::string text = dlg_item_query(&d, PICK_NAME);
        if (text.empty()) continue;   // nothing to open: an empty name is no file
        if (!has_wildcard(text)) {
            if (path_kind(text) != PathKind::Directory) {
                result = text[0] == '/' ? text : joined(dir_current(), text);
                break;
            }
            change_to_path(text);
        } else {
            size_t slash = text.rfind('/');
            if (slash != std::string::npos) {
                change_to_path(text.substr(0, slash));
                shown = text.substr(slash + 1);
            } else {
                shown = text;
            }
        }
        directory = dir_current();
        fill_file_picker(&d, directory, shown);
    }
    dlg_close(&d);
    return result;
}

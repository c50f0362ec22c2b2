// Small screen helpers shared by views and dialogs: the graphics-cursor
// state, the function-key label swap, the two dialog runners, the circle,
// and the text grid.
#pragma once

#include <array>

struct Dialog;

using FkeyLabels = std::array<const char*, 10>;

// Passes a cursor code to the cursor service and returns the code that was
// in force before (initially 0).
int cursor_state_set(int code);
// Moves the cursor; repeated positions are skipped, except (0, 0).
void cursor_move(int x, int y);

// Draws the ten labels and keeps them as the current set, the one record of
// what the bar shows (pointers: a label text must stay in place while shown). Returns the set current before.
FkeyLabels fkey_labels_set(const FkeyLabels& labels);
FkeyLabels fkey_labels_current();

// What the dialog runners take: the platform dialog, its title and its
// function-key labels (settings dialogs use F9 "Cancel" and F10 "OK").
struct DialogSpec {
    Dialog* dialog;
    const char* title;
    FkeyLabels labels;
};

// Runs a dialog centred on the screen to its end: a button index, -1 for F10
// and -2 for F9 or Esc.
int dialog_run_modal(DialogSpec* setup);
// Runs a dialog one key at a time so that the caller can act in the middle
// (set *key to 0 before the first call; each call leaves in it the key read
// last, or -1 for a pointer event other than a click on a function-key box,
// which leaves that box's key). -1, -2, 0 and 1 end the dialog; -4 (a key no item
// took) and further button numbers return with it still open.
int dialog_run_step(DialogSpec* setup, int* key);

void draw_circle(int r, int cx, int cy);

// The text grid of the data views: cells of the width of " " and the
// font's height + 5, rows counted from just below the title line.
struct TextGridEntry {
    int column, row;
    const char* text;   // null ends a list
};
void text_grid_font(int font);
void text_grid_put(int column, int row, const char* text);
void text_grid_list(int font, const TextGridEntry* entries);


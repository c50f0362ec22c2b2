// What the six settings dialogs share: their function-key labels, the
// accepting results, numbers in edit fields and radio groups by index.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/screen_helpers.h"

struct Dialog;

// F9 "Cancel" and F10 "OK", the other keys empty.
DialogSpec settings_dialog_spec(Dialog* dialog, const char* title);
// The first button ("Ok" or "OK") and F10 accept; anything else changes nothing.
inline bool settings_accepted(int result) { return result == 0 || result == -1; }

std::string number_text(int value);
// A decimal number at the start of the text (blanks and a sign allowed);
// 0 when there is none. A number too large for a setting gives the nearest
// one that fits rather than wrapping round.
int16_t number_from_text(const std::string& text);

// A radio group of count buttons from item first: index's button on. An
// index outside the group shows the first button, the entry the program
// uses for such a value.
void radio_group_set(Dialog* dialog, int first, int count, int index);
// The index of the first button that is on, or old when none is.
int radio_group_read(const Dialog* dialog, int first, int count, int old);

// A flags word with one bit set or cleared.
int16_t with_flag(int16_t flags, int bit, bool on);

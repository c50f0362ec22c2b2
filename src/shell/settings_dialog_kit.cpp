/*
 * Small helpers that carry setting values into dialog items and back, keeping no state of their
 * own.
 */
#include "shell/settings_dialog_kit.h"

#include <cstdlib>

#include "platform/ui/ui.h"

DialogSpec settings_dialog_spec(Dialog* dialog, const char* title)
{
    DialogSpec setup{dialog, title, {}};
    setup.labels[8] = "Cancel";
    setup.labels[9] = "OK";
    return setup;
}

std::string number_text(int value) { return std::to_string(value); }

int16_t number_from_text(const std::string& text)
{
    // Read as a long and then limited, so "40000" gives 32767 instead of a negative setting.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

void radio_group_set(Dialog* dialog, int first, int count, int index)
{
    if (index < 0 || index >= count) index = 0;
    dlg_item_send_state(dialog, first + index, true);
}

int radio_group_read(const Dialog* dialog, int first, int count, int old)
{
    for (int i = 0; i < count; ++i)
        if (dlg_item_query_state(dialog, first + i)) return i;
    return old;
}

int16_t with_flag(int16_t flags, int bit, bool on)
{
    // Other bits stay as they were: 0x09 with bit 0x08 off gives 0x01.
    return static_cast<int16_t>(on ? flags | bit : flags & ~bit);
}

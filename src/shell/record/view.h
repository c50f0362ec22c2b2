// A view: one full-screen display mode, as a record of callbacks that the
// shell calls at fixed moments.
#pragma once

#include <cstdint>
#include <string>

struct AppContext;
struct PointerEvent;

// One row of the keys page: the keys as the user presses them and what they do.
struct KeyHelp {
    const char* keys;     // null ends a list
    const char* action;
};

constexpr int16_t VIEW_NO_FKEY = 0x01;    // no function-key label and no F-key number
constexpr int16_t VIEW_NO_CYCLE = 0x02;   // skipped by the Space key
constexpr int16_t VIEW_SHOWS_READOUTS = 0x04;   // shows the fix's texts (position, speed, altitude, time)

struct View {
    char shortName[10];                   // function-key label
    char title[20];                       // name in the title line
    char menuLabel[20];                   // Display menu item, '&' before the hot letter
    const char* const* extraKeys;         // the view's own labels, null-terminated; null = none
    const char* statusText;               // end of the title line; null = nothing
    int16_t (*draw)(AppContext*);         // 0 = cannot be shown now
    void (*leave)(AppContext*);
    void (*refresh)(AppContext*);         // after every handled sentence
    int16_t (*maySelect)(AppContext*);    // asked by Space only
    int16_t (*key)(AppContext*, int key); // non-zero = consumed
    void (*idle)(AppContext*);            // every pass of the main loop
    int16_t flags;
    View* next;
    void* privateData;
    // Host additions, both optional: a click or wheel step on the view's
    // part of the screen (non-zero = taken), and the view's own keys for the
    // keys page, a list ended by a null row.
    int16_t (*click)(AppContext*, const PointerEvent& event);
    const KeyHelp* keysHelp;
};

// What a view's callback asks of the shell: a view never draws the shell's
// lines itself. The shell acts on it once the callback returns and clears it
// (view_requests_apply); a later request of the same callback overrides an
// earlier one.
struct ViewRequests {
    bool statusLine = false;              // the status line is blanked, then shows statusText
    std::string statusText;               // empty: blanked only
    bool fkeyBar = false;                 // the function-key bar shows the views' labels again
};

// A register function fills the record and returns its flags.
using ViewRegisterFn = int16_t (*)(AppContext*, View*);

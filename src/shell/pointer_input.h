// Clicks and wheel steps on the main screen: the title line opens the main
// menu, a function-key box acts as its key, the rest goes to the view.
#pragma once

struct AppContext;
struct PointerEvent;

// Acts on the event; returns the key it stands for (a function-key box's),
// for the shell's key dispatch, or 0 when nothing more is to be done.
int pointer_input(AppContext* ctx, const PointerEvent& event);

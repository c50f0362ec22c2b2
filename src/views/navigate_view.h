// The Navigate view's needle, for the view and its tests.
#pragma once

// The needle on screen: its tip relative to the centre; (0, 0) = none. The
// view keeps it in its privateData.
struct NeedleState {
    int dx, dy;
    bool legShown;   // the leg's error is on the screen (to be blanked when the leg ends)
};

// Replaces the needle on screen by one of `length` pixels from (cx, cy) at
// `angle` whole degrees clockwise from straight up, drawn with exclusive-or
// so the old one is removed by drawing it again. A length of 0 only forgets
// the needle (the screen under it has been cleared).
void draw_needle(NeedleState* needle, int length, int cx, int cy, int angle);

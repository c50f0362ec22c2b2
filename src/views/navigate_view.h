// The Navigate view's needle, for the view and its tests.
#pragma once

// Replaces the needle on screen by one of `length` pixels from (cx, cy) at
// `angle` whole degrees clockwise from straight up, drawn with exclusive-or
// so the old one is removed by drawing it again. A length of 0 only forgets
// the needle (the screen under it has been cleared).
void draw_needle(int length, int cx, int cy, int angle);

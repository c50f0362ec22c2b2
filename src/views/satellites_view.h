// What the Satellites view last drew, so that a refresh redraws only the
// parts whose values changed. The record lives in the view's privateData.
#pragma once

#include <cstdint>

constexpr int SAT_CHANNELS = 12;

// One channel of the panel and the satellite's number in the sky plot.
struct ChannelCell {
    int16_t labelX, labelY;   // where the number was last drawn in the sky plot
    int16_t usedColor;        // colour it was drawn in: 0 used in the solution (inverted), 1 not used
    uint8_t snr;              // of the bar last drawn
    uint8_t prn;              // satellite shown in this channel; 0 = channel empty
    uint8_t status;           // status-letter code last drawn, 0..3
};

struct SatViewState {
    float pdop, hdop, vdop;          // last drawn
    uint8_t fixDimension;            // last drawn; 0xFF = draw at the next chance
    char selectionMode;              // last drawn; 0xFF = draw at the next chance
    ChannelCell channels[SAT_CHANNELS];   // channel i shows the i-th satellite of the sky set's arrival order
};

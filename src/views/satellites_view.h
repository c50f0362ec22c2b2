// What the Satellites view last drew, so that a refresh redraws only the
// parts whose values changed. The record lives in the view's privateData.
#pragma once

#include <cstdint>

#include "receiver/sky_model.h"

constexpr int SAT_CHANNELS = 12;
constexpr int SAT_LABEL_CHARS = 5;   // the longest label and its terminator

// A satellite's label on the sky plot.
struct PlotLabel {
    int16_t x, y;             // top-left corner where it was drawn
    int16_t color;            // 0 used in the solution (inverted), 1 not used
    uint16_t number;
    uint8_t system;
    uint8_t length;           // characters drawn
};

// One channel of the panel.
struct ChannelCell {
    int16_t usedColor;        // colour the number was drawn in: 0 used (inverted), 1 not used
    uint16_t number;          // satellite shown in this channel
    uint8_t system;
    uint8_t filled;           // 0 = channel empty
    uint8_t length;           // characters of the number drawn
    uint8_t snr;              // of the bar last drawn
    uint8_t status;           // status-letter code last drawn, 0..3
};

// Where a satellite whose label was moved or left out is marked on a
// crowded plot.
struct PlotMark {
    int16_t x, y;
};

struct SatViewState {
    float pdop, hdop, vdop;          // last drawn
    uint8_t fixDimension;            // last drawn; 0xFF = draw at the next chance
    char selectionMode;              // last drawn; 0xFF = draw at the next chance
    ChannelCell channels[SAT_CHANNELS];
    int labelCount;
    PlotLabel labels[SKY_CAPACITY];  // every label on the plot
    // More satellites in view than channels: labels are kept apart and the
    // channels give the constellation a row of its own (satellites_view.cpp).
    bool crowded;
    int markCount;
    PlotMark marks[SKY_CAPACITY];
};

// A satellite's label in at most maxChars characters: GPS satellites by
// their two-digit number, the others with their constellation's letter in
// front ("R65", "E07", "C21", "S33") when it fits, else the number alone.
void satellite_label(const SkySatellite& sat, int maxChars, char* out, int size);

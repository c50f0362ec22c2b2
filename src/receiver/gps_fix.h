// The fix: what the receiver last reported, with the readout texts made
// from it, and the satellite data beside it (the sky itself is in
// sky_model.h). Angles are float minutes of arc, north and west positive.
#pragma once

#include <cstdint>

// Where the fix's magnetic variation comes from. The receiver's own always
// wins (and before anything is known it is the Part's 0); where the receiver
// sends none the World Magnetic Model gives it, and outside the model's
// years it stays unknown (0, as the receiver left it).
enum class VariationOrigin : uint8_t { Receiver, Model, OutsideModel };

struct GpsFix {
    uint8_t hour = 0, minute = 0, second = 0;     // UTC
    uint8_t month = 0, day = 0;
    uint16_t year = 0;                            // 0 = no date yet
    float latitude = 0, longitude = 0;
    float altitude = 0;                           // as the sentence carries it (metres for GGA)
    float acceptedLatitude = 0, acceptedLongitude = 0;   // jump filter reference; 0 = none
    int16_t newData = 0;
    bool hasPosition = false;     // a receiver (or a Goto) gave a position: a summary has one to show
    // The readout texts hold whatever the numbers hold, a garbage fix too: a
    // float's whole degrees run to 39 digits, the speed and the altitude are
    // 32-bit counts (11 characters with the sign) before their unit, and each
    // part of the time is a byte.
    char latitudeText[51] = {};    // "N 33° 30' 30\""
    char longitudeText[51] = {};   // "E 151° 12' 15\""
    char speedText[16] = {};       // " 12 MPH"
    char altitudeText[15] = {};    // "  331 FT"
    char timeText[12] = {};        // "09:05:07"; "100:00:00" for an hour of 100
    bool textsStale = false;       // the texts are of an earlier fix: nothing showed that one
    // The numbers each text was made from: a receiver sending several
    // sentences with one position and time has its texts made once.
    struct TextSources {
        bool made = false;
        uint32_t latitude = 0, longitude = 0, speed = 0, altitude = 0;   // the floats' bits
        uint8_t hour = 0, minute = 0, second = 0;
        int speedUnit = -1, altitudeUnit = -1;
    } textSources;
    int16_t trueCourse = 0;
    int16_t magneticCourse = 0;
    int16_t satellitesUsed = 0;
    float speed = 0;                              // already in the chosen speed unit
    float magneticVariation = 0;                  // degrees, west positive
    VariationOrigin variationOrigin = VariationOrigin::Receiver;
};

// A dilution the receiver left empty.
constexpr float DOP_UNKNOWN = -1.0f;

// The latest dilution report, from GSA.
struct DopStatus {
    char selectionMode = 0;   // 'A' or 'M'
    uint8_t fixDimension = 0; // 1 none, 2 2D, 3 3D
    float pdop = 0, hdop = 0, vdop = 0;   // DOP_UNKNOWN when not given
    int16_t valid = 0;        // set with each new report; the Satellites view clears it
};

// Signal quality 0..15 per PRN, from the receiver's channel report.
struct ChannelQuality {
    uint8_t quality[32] = {};
};

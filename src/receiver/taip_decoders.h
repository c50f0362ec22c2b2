// The two TAIP messages the program reads: >RPV position/velocity and
// >RLN long navigation. Both end in taip_store.
#pragma once

#include <cstdint>

struct Reception;
struct GpsFix;

int16_t decode_taip_rpv(Reception* rx, char* sentence, GpsFix* fix);
int16_t decode_taip_rln(Reception* rx, char* sentence, GpsFix* fix);

// A TAIP angle: signed whole degrees and a fraction in 10^-7 degree. The
// sign is kept apart because "-00" and "+00" degrees read alike as numbers.
struct TaipAngle {
    int16_t degrees;
    uint32_t fraction;
    bool negative;
};

// Stores time (seconds of day), position, speed (mph) and heading into the
// fix and sets newData. The date is never touched.
void taip_store(Reception* rx, GpsFix* fix, int32_t secondsOfDay, TaipAngle latitude, TaipAngle longitude,
                uint16_t speed, uint16_t speedTenths, uint16_t heading, uint16_t headingTenths);

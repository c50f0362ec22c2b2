// The two TAIP messages the program reads: >RPV position/velocity and
// >RLN long navigation. Both end in taip_store.
#pragma once

#include <cstdint>

struct AppContext;
struct GpsFix;

int16_t decode_taip_rpv(AppContext* ctx, char* sentence, GpsFix* fix);
int16_t decode_taip_rln(AppContext* ctx, char* sentence, GpsFix* fix);

// A TAIP angle: signed whole degrees and a fraction in 10^-7 degree. The
// sign is kept apart because "-00" and "+00" degrees read alike as numbers.
struct TaipAngle {
    int16_t degrees;
    uint32_t fraction;
    bool negative;
};

// Stores time (seconds of day), position, speed (mph) and heading into the
// fix and sets newData. The date is never touched.
void taip_store(AppContext* ctx, GpsFix* fix, int32_t secondsOfDay, TaipAngle latitude, TaipAngle longitude,
                uint16_t speed, uint16_t speedTenths, uint16_t heading, uint16_t headingTenths);

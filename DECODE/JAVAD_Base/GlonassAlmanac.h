// Conversion of a GLONASS almanac into the Keplerian almanac record that GPS almanacs fill.
#pragma once

#include <cstdint>

#include "kernel/Records.h"

// The values taken from an "NA" record, in record order of use.
struct GlonassAlmanacValues {
    uint16_t slot = 0;
    int16_t frequency_channel = 0;
    uint16_t health = 0;
    float ecc = 0.0f;
    int32_t day_number = 0;
    float delta_i = 0.0f;   // semicircles
    float lambda = 0.0f;    // longitude of the ascending node, semicircles
    float t_lambda = 0.0f;  // time of the first ascending-node passage of the day, s
    float omega = 0.0f;     // argument of perigee, semicircles
    float delta_t = 0.0f;   // correction to the draconic period, s
    float delta_t_rate = 0.0f;
    float tau_n = 0.0f;  // clock correction, s
};

// Fills out; false when the almanac day lies more than 52 weeks from the receipt time (the
// record is filled all the same).
bool ConvertGlonassAlmanac(almanac* out, const GlonassAlmanacValues* in, int32_t receipt_time);

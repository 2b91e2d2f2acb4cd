// The kernel's record types. Field orders are those the host library reads.
#pragma once

#include <cstdint>

// GPS or GLONASS almanac in Keplerian form.
struct almanac {
    uint8_t sat = 0;  // GPS 1..32; GLONASS slot + 37
    uint8_t health = 0;
    int16_t week = 0;  // full GPS week
    int32_t toa = 0;   // reference time of week, s
    double ecc = 0.0;
    double inc = 0.0;          // inclination, rad
    double sqrt_a = 0.0;       // m^1/2
    double af0 = 0.0;          // ns
    double af1 = 0.0;          // ns/s
    double omega0 = 0.0;       // rad
    double omega = 0.0;        // argument of perigee, rad
    double m0 = 0.0;           // rad
    double omega_dot = 0.0;    // rad/s
    int32_t receipt_time = 0;  // s since the start of GPS time
};

// GPS broadcast ephemeris.
struct KeplerData {
    int32_t sat = 0;
    int32_t week = 0;  // full GPS week
    double toe = 0.0;
    double omega0 = 0.0;
    double i0 = 0.0;
    double omega = 0.0;
    double a = 0.0;  // semi-major axis, m
    double ecc = 0.0;
    double m0 = 0.0;
    double omega_dot = 0.0;
    double idot = 0.0;
    double delta_n = 0.0;
    double crs = 0.0;
    double crc = 0.0;
    double cis = 0.0;
    double cic = 0.0;
    double cus = 0.0;
    double cuc = 0.0;
    double toc = 0.0;
    double af0 = 0.0;
    double af1 = 0.0;
    double af2 = 0.0;
    int32_t reserved = 0;
    double tgd = 0.0;
    int32_t ura = 0;
    int32_t health = 0;
    int32_t iodc = 0;
    int32_t iode = 0;
    double tow = 0.0;  // time of week of the data, s
};

// GPS-UTC parameters.
struct UTCT {
    double a0 = 0.0;
    double a1 = 0.0;
    double tot = 0.0;
    int32_t wnt = 0;
    int32_t dt_ls = 0;   // offset in force, s
    int32_t wn_lsf = 0;  // week of the announced change
    int32_t dn = 0;      // day number of the change
    int32_t dt_lsf = 0;  // offset after the change, s
    int32_t receipt_time = 0;
};

// Klobuchar ionosphere coefficients.
struct IONOT {
    double alpha[4] = {0.0, 0.0, 0.0, 0.0};
    double beta[4] = {0.0, 0.0, 0.0, 0.0};
    int32_t receipt_time = 0;
};

// GLONASS broadcast ephemeris in SI units.
struct GlonassEph {
    double x = 0.0, y = 0.0, z = 0.0;       // m
    double vx = 0.0, vy = 0.0, vz = 0.0;    // m/s
    float ax = 0.0f, ay = 0.0f, az = 0.0f;  // m/s^2
    double tau_c = 0.0;
    float tau_n = 0.0f;
    float gamma_n = 0.0f;
    int32_t tb_gps = 0;  // reference time as GPS time of day, s
    uint8_t slot = 0;
    int8_t freq_channel = 0;
    uint8_t health = 0;  // health bit
    uint8_t age = 0;     // age of the data En, days
    uint8_t spare_a = 0;
    int32_t ref_time = 0;  // s since the start of GPS time
    int32_t receipt_time = 0;
    int16_t leap_seconds = 0;  // GPS-UTC offset used, s
    int32_t day_number = 0;
    int32_t tk = 0;
    uint8_t spare_b = 0;
    uint8_t spare_c = 255;
    uint16_t week = 0;  // GPS week of ref_time
    int32_t spare_d = 0;
    uint8_t spare_e = 0;
    double spare_f = 0.0;
    double spare_g = 0.0;
};

// An event mark (antenna, height, site, dynamics).
struct Event_Data {
    static constexpr int TEXT_SIZE = 256;
    int kind = 0;  // 0 antenna, 1 antenna height, 2 static, 3 kinematic, 4 site
    char text[TEXT_SIZE] = {};
};

// Meteorological or tilt sensor text: "time of week|sentence|sentence".
struct Met_Data {
    static constexpr int TEXT_SIZE = 512;
    int32_t week = 0;
    char text[TEXT_SIZE] = {};
};

// One SBAS message with its time of receipt (see the WAAS client for the layout).
struct WAAS_Data {
    static constexpr int SIZE = 40;
    uint8_t bytes[SIZE] = {};
};

// Supply voltage reading.
struct Voltage_Data {
    double time = 0.0;     // s since the start of GPS time
    double voltage = 0.0;  // V
    int32_t source = 0;
};

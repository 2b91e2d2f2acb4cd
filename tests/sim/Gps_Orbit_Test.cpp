// The broadcast orbit shared by the simulator and the tests: its velocity is the derivative of
// its position, a circular orbit keeps its radius, and the clock polynomial is taken from toc.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/Gps_Orbit.h"

namespace {

KeplerData Orbit(double ecc) {
    KeplerData k;
    k.week = 1854;
    k.toe = 345600.0;
    k.toc = 345600.0;
    k.a = 5153.6 * 5153.6;
    k.ecc = ecc;
    k.m0 = 1.0;
    k.omega0 = 2.0;
    k.i0 = 0.96;
    k.omega = -1.0;
    k.omega_dot = -8.0e-9;
    k.delta_n = 4.5e-9;
    k.idot = 1.0e-10;
    k.crs = 50.0;
    k.crc = 200.0;
    k.cus = 5.0e-6;
    k.cuc = -3.0e-6;
    k.cis = 1.0e-7;
    k.cic = -1.0e-7;
    k.af0 = 1.0e-4;
    k.af1 = 1.0e-11;
    k.af2 = 1.0e-18;
    return k;
}

double Radius(const sim::Gps_Satellite_State& s) {
    return std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
}

}  // namespace

TEST(Gps_Orbit, VelocityIsTheDerivativeOfThePosition) {
    for (double ecc : {0.0, 0.02, 0.3}) {
        const KeplerData k = Orbit(ecc);
        for (double dt : {-7000.0, 0.0, 4321.0, 80000.0}) {
            const Gps_Time t = Gps_Time(1854, k.toe) + dt;
            const auto s = sim::Gps_Satellite_At(k, t);
            const auto ahead = sim::Gps_Satellite_At(k, t + 0.5);
            const auto behind = sim::Gps_Satellite_At(k, t - 0.5);
            EXPECT_NEAR(s.vx, ahead.x - behind.x, 1e-3) << ecc << " " << dt;
            EXPECT_NEAR(s.vy, ahead.y - behind.y, 1e-3) << ecc << " " << dt;
            EXPECT_NEAR(s.vz, ahead.z - behind.z, 1e-3) << ecc << " " << dt;
            // Kepler's equation is solved, not approximated.
            EXPECT_NEAR(s.eccentric_anomaly - ecc * std::sin(s.eccentric_anomaly),
                        k.m0 + (std::sqrt(3.986005e14 / (k.a * k.a * k.a)) + k.delta_n) * dt,
                        1e-12);
        }
    }
}

TEST(Gps_Orbit, UnperturbedCircularOrbitKeepsItsRadiusAndCrossesTheWeek) {
    KeplerData k = Orbit(0.0);
    k.crs = k.crc = k.cus = k.cuc = k.cis = k.cic = 0.0;
    k.toe = 601200.0;  // one hour before the end of the week
    for (double dt : {0.0, 3599.0, 3601.0, 7200.0}) {
        const auto s = sim::Gps_Satellite_At(k, Gps_Time(1854, k.toe) + dt);
        EXPECT_NEAR(Radius(s), k.a, 1e-3) << dt;
        EXPECT_NEAR(s.relativity, 0.0, 1e-20);
    }
}

TEST(Gps_Orbit, ClockPolynomialRunsFromTocInTheNearestWeek) {
    KeplerData k = Orbit(0.01);
    k.toc = 603000.0;  // late in the week before the one of t
    const Gps_Time t(1855, 600.0);
    const double dt = 604800.0 - 603000.0 + 600.0;
    const auto s = sim::Gps_Satellite_At(k, t);
    EXPECT_DOUBLE_EQ(s.clock, k.af0 + k.af1 * dt + k.af2 * dt * dt);
    EXPECT_NE(s.relativity, 0.0);
    EXPECT_LT(std::fabs(s.relativity), 4.442807633e-10 * 0.01 * 5153.6 * 1.0001);
}

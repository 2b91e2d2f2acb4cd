// The GLONASS equations of motion and the chain of half-hourly ephemerides the simulator moves
// its GLONASS satellites by.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/Glonass_Ephemeris_Chain.h"
#include "sim/Glonass_Motion.h"
#include "sim/Receiver_Simulator.h"

namespace {

constexpr double GM = 398600.4418e9;
constexpr double EARTH_RADIUS = 6378136.0;
constexpr double J2 = 1082625.75e-9;
constexpr double OMEGA_E = 7.292115e-5;

sim::Glonass_State Some_State() {
    const sim::Glonass_Orbit o = sim::Make_Glonass_Constellation(sim::Default_Start(), 1)[4];
    sim::Glonass_Ephemeris_Chain chain(o);
    return chain.Ephemeris(o.t0);
}

// In the frame that turns with the earth the oblate earth's field does not change, so the
// Jacobi integral (kinetic energy less the centrifugal and gravity potentials) stays constant;
// a wrong sign or factor of the J2, centrifugal or central term would change it.
double Jacobi(const sim::Glonass_State& s) {
    const sim::Vec3& r = s.position;
    const sim::Vec3& v = s.velocity;
    const double rho = sim::Norm(r);
    const double sin2 = r.z * r.z / (rho * rho);
    const double potential =
        GM / rho * (1.0 - J2 * std::pow(EARTH_RADIUS / rho, 2) * (1.5 * sin2 - 0.5));
    return 0.5 * (v.x * v.x + v.y * v.y + v.z * v.z) -
           0.5 * OMEGA_E * OMEGA_E * (r.x * r.x + r.y * r.y) - potential;
}

TEST(Glonass_Motion, Keeps_The_Jacobi_Integral_Of_The_Rotating_Oblate_Earth) {
    const sim::Glonass_State start = Some_State();
    for (double seconds : {-900.0, -37.5, 450.0, 900.0, 1800.0}) {
        const sim::Glonass_State s = sim::Glonass_Propagate(start, seconds);
        EXPECT_NEAR(Jacobi(s), Jacobi(start), 1e-4) << seconds;
        EXPECT_GT(sim::Norm(s.position - start.position), 100.0 * std::fabs(seconds));
    }
}

TEST(Glonass_Motion, Integrating_There_And_Back_Returns_To_The_Start) {
    const sim::Glonass_State start = Some_State();
    const sim::Glonass_State back =
        sim::Glonass_Propagate(sim::Glonass_Propagate(start, 900.0), -900.0);
    EXPECT_LT(sim::Norm(back.position - start.position), 1e-3);
    EXPECT_LT(sim::Norm(back.velocity - start.velocity), 1e-6);
    EXPECT_EQ(sim::Norm(sim::Glonass_Propagate(start, 0.0).position - start.position), 0.0);
}

// The oblateness pulls a satellite above the equator towards the equatorial plane harder than
// a point mass would, and the constant lunisolar acceleration adds a*t^2/2.
TEST(Glonass_Motion, Oblateness_And_Lunisolar_Acceleration_Act) {
    sim::Glonass_State s;
    const double r = 25510000.0;
    s.position = {r, 0.0, 0.0};
    s.velocity = {0.0, std::sqrt(GM / r) - OMEGA_E * r, 0.0};
    // In the equatorial plane the radial pull is GM/r^2 (1 + 1.5 J2 (a_e/r)^2).
    const double h = 1.0;
    const sim::Glonass_State a = sim::Glonass_Propagate(s, h);
    const sim::Glonass_State b = sim::Glonass_Propagate(s, -h);
    const double radial = (a.velocity.x - b.velocity.x) / (2.0 * h);
    const double expected = -GM / (r * r) * (1.0 + 1.5 * J2 * std::pow(EARTH_RADIUS / r, 2)) +
                            OMEGA_E * OMEGA_E * r + 2.0 * OMEGA_E * s.velocity.y;
    EXPECT_NEAR(radial, expected, 1e-7);

    sim::Glonass_State pushed = s;
    pushed.acceleration = {0.0, 0.0, 2.0e-6};
    const double dz = sim::Glonass_Propagate(pushed, 600.0).position.z -
                      sim::Glonass_Propagate(s, 600.0).position.z;
    EXPECT_NEAR(dz, 0.5 * 2.0e-6 * 600.0 * 600.0, 0.01);
}

TEST(Glonass_Motion, Broadcast_State_Has_The_Records_Resolution) {
    sim::Glonass_State s = Some_State();
    s.velocity = {1234.56789012345, -2345.678901234, 3456.7890123456};
    s.acceleration = {1.23456789e-6, -2.34567891e-6, 3.45678912e-6};
    const sim::Glonass_State b = sim::Glonass_As_Broadcast(s);
    // Every axis as its f4 in km reads back; the float literals are rounded by the compiler,
    // not by the code under test, which a vectorising optimiser once made skip the rounding
    // on two of the three axes.
    const sim::Vec3 velocity_f4 = {1.23456789012345f, -2.345678901234f, 3.4567890123456f};
    const sim::Vec3 acceleration_f4 = {1.23456789e-9f, -2.34567891e-9f, 3.45678912e-9f};
    const sim::Vec3 got[2] = {b.velocity, b.acceleration};
    const sim::Vec3 given[2] = {s.velocity, s.acceleration};
    const sim::Vec3 want[2] = {1000.0 * velocity_f4, 1000.0 * acceleration_f4};
    for (int k = 0; k < 2; ++k) {
        const double g[3] = {got[k].x, got[k].y, got[k].z};
        const double w[3] = {want[k].x, want[k].y, want[k].z};
        const double in[3] = {given[k].x, given[k].y, given[k].z};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(g[axis], w[axis]) << "derivative " << k + 1 << " axis " << axis;
            EXPECT_NE(g[axis], in[axis]) << "derivative " << k + 1 << " axis " << axis;
        }
    }
    EXPECT_NEAR(sim::Norm(b.position - s.position), 0.0, 1e-8);
}

TEST(Glonass_Ephemeris_Chain, Reference_Times_Lie_In_The_Middle_Of_Glonass_Half_Hours) {
    // 2025-06-01 12:00:00 GPS is 14:59:42 GLONASS time: the half hour from 14:30, tb 14:45.
    const double start = sim::Default_Start();
    EXPECT_EQ(sim::Glonass_Ephemeris_Chain::Reference_Time(start), start - 15 * 60 + 18);
    EXPECT_EQ(sim::Glonass_Ephemeris_Chain::Reference_Time(start + 17.999), start - 15 * 60 + 18);
    EXPECT_EQ(sim::Glonass_Ephemeris_Chain::Reference_Time(start + 18.0), start + 15 * 60 + 18);
}

// The path has no step where one half hour's ephemeris hands over to the next, and the
// ephemerides do not depend on the order they are asked for in.
TEST(Glonass_Ephemeris_Chain, Half_Hours_Hand_Over_Without_A_Step) {
    const sim::Glonass_Orbit o = sim::Make_Glonass_Constellation(sim::Default_Start(), 3)[17];
    sim::Glonass_Ephemeris_Chain chain(o), backwards(o);
    const double t_ref = sim::Glonass_Ephemeris_Chain::Reference_Time(o.t0);
    for (int k = -3; k <= 3; ++k) {
        const double boundary = t_ref + 900.0 + 1800.0 * k;
        const sim::Glonass_State ending = chain.Ephemeris(boundary - 1.0);
        const sim::Vec3 before = sim::Glonass_Propagate(ending, 900.0).position;
        EXPECT_LT(sim::Norm(chain.Position(boundary) - before), 1e-5) << k;
        const sim::Glonass_State& e = chain.Ephemeris(boundary);
        EXPECT_EQ(sim::Norm(chain.Position(boundary + 900.0) - e.position), 0.0) << k;
    }
    for (int k = 4; k >= -4; --k) {
        const double t = t_ref + 1800.0 * k;
        EXPECT_EQ(sim::Norm(backwards.Ephemeris(t).position - chain.Ephemeris(t).position), 0.0)
            << k;
    }
}

}  // namespace

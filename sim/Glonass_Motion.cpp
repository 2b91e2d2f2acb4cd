#include "sim/Glonass_Motion.h"

#include <cmath>

namespace sim {

namespace {

// PZ-90.02 values of the GLONASS interface control document.
constexpr double GM = 398600.4418e9;        // m^3/s^2
constexpr double EARTH_RADIUS = 6378136.0;  // m
constexpr double J2 = 1082625.75e-9;
constexpr double OMEGA_E = 7.292115e-5;  // rad/s
constexpr double MAX_STEP = 60.0;        // s

struct Derivative {
    Vec3 velocity, acceleration;
};

Derivative Motion(const Vec3& r, const Vec3& v, const Vec3& lunisolar) {
    const double rho2 = r.x * r.x + r.y * r.y + r.z * r.z;
    const double rho = std::sqrt(rho2);
    const double central = GM / (rho2 * rho);
    const double oblate = 1.5 * J2 * GM * EARTH_RADIUS * EARTH_RADIUS / (rho2 * rho2 * rho);
    const double z2 = r.z * r.z / rho2;
    const double w2 = OMEGA_E * OMEGA_E;
    Derivative d;
    d.velocity = v;
    d.acceleration = {-central * r.x - oblate * r.x * (1.0 - 5.0 * z2) + w2 * r.x +
                          2.0 * OMEGA_E * v.y + lunisolar.x,
                      -central * r.y - oblate * r.y * (1.0 - 5.0 * z2) + w2 * r.y -
                          2.0 * OMEGA_E * v.x + lunisolar.y,
                      -central * r.z - oblate * r.z * (3.0 - 5.0 * z2) + lunisolar.z};
    return d;
}

double As_F4(double value, double unit) {
    // The float is kept in memory: GCC 12, vectorising two axes together, drops the narrowing
    // to float and back (at -O2 with ThreadSanitizer, for one), and the satellite would move by
    // a velocity its record does not carry.
    const volatile float f4 = static_cast<float>(value / unit);
    return static_cast<double>(f4) * unit;
}

Vec3 As_F4(const Vec3& v, double unit) {
    return {As_F4(v.x, unit), As_F4(v.y, unit), As_F4(v.z, unit)};
}

}  // namespace

Glonass_State Glonass_Propagate(const Glonass_State& start, double seconds) {
    Glonass_State s = start;
    const int steps = static_cast<int>(std::ceil(std::fabs(seconds) / MAX_STEP));
    if (steps == 0) return s;
    const double h = seconds / steps;
    const Vec3& a = start.acceleration;
    for (int i = 0; i < steps; ++i) {
        const Derivative k1 = Motion(s.position, s.velocity, a);
        const Derivative k2 =
            Motion(s.position + 0.5 * h * k1.velocity, s.velocity + 0.5 * h * k1.acceleration, a);
        const Derivative k3 =
            Motion(s.position + 0.5 * h * k2.velocity, s.velocity + 0.5 * h * k2.acceleration, a);
        const Derivative k4 =
            Motion(s.position + h * k3.velocity, s.velocity + h * k3.acceleration, a);
        s.position = s.position + (h / 6.0) * (k1.velocity + 2.0 * k2.velocity + 2.0 * k3.velocity +
                                               k4.velocity);
        s.velocity = s.velocity + (h / 6.0) * (k1.acceleration + 2.0 * k2.acceleration +
                                               2.0 * k3.acceleration + k4.acceleration);
    }
    return s;
}

Glonass_State Glonass_As_Broadcast(const Glonass_State& state) {
    Glonass_State s;
    const Vec3& p = state.position;
    s.position = {p.x / 1000.0 * 1000.0, p.y / 1000.0 * 1000.0, p.z / 1000.0 * 1000.0};
    s.velocity = As_F4(state.velocity, 1000.0);
    s.acceleration = As_F4(state.acceleration, 1000.0);
    return s;
}

}  // namespace sim

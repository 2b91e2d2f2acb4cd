#include "sim/Gps_Orbit.h"

#include <cmath>

namespace sim {

namespace {

constexpr double GM = 3.986005e14;           // m^3/s^2, the broadcast value
constexpr double OMEGA_E = 7.2921151467e-5;  // rad/s
constexpr double F_REL = -4.442807633e-10;   // s/m^1/2
constexpr double HALF_WEEK = 302400.0;
constexpr int KEPLER_ITERATIONS = 30;

// toc carries no week of its own: the clock polynomial is taken in the week nearest to t.
double Wrap_Half_Week(double dt) {
    if (dt > HALF_WEEK) return dt - 2.0 * HALF_WEEK;
    if (dt < -HALF_WEEK) return dt + 2.0 * HALF_WEEK;
    return dt;
}

}  // namespace

Gps_Satellite_State Gps_Satellite_At(const KeplerData& eph, const Gps_Time& t) {
    Gps_Satellite_State s;
    const double A = eph.a;
    const double e = eph.ecc;
    const double tk = t - Gps_Time(static_cast<unsigned short>(eph.week), eph.toe);

    const double n = std::sqrt(GM / (A * A * A)) + eph.delta_n;
    const double M = eph.m0 + n * tk;
    double E = M;
    for (int i = 0; i < KEPLER_ITERATIONS; ++i) {
        const double next = M + e * std::sin(E);
        const bool done = std::fabs(next - E) < 1e-15;
        E = next;
        if (done) break;
    }
    const double sin_E = std::sin(E);
    const double cos_E = std::cos(E);
    const double one_minus_ecos = 1.0 - e * cos_E;
    const double root = std::sqrt(1.0 - e * e);

    const double nu = std::atan2(root * sin_E, cos_E - e);
    const double phi = nu + eph.omega;
    const double s2 = std::sin(2.0 * phi);
    const double c2 = std::cos(2.0 * phi);

    const double u = phi + eph.cus * s2 + eph.cuc * c2;
    const double r = A * one_minus_ecos + eph.crs * s2 + eph.crc * c2;
    const double inc = eph.i0 + eph.cis * s2 + eph.cic * c2 + eph.idot * tk;
    const double node_rate = eph.omega_dot - OMEGA_E;
    const double node = eph.omega0 + node_rate * tk - OMEGA_E * eph.toe;

    const double xp = r * std::cos(u);
    const double yp = r * std::sin(u);
    const double cos_node = std::cos(node), sin_node = std::sin(node);
    const double cos_i = std::cos(inc), sin_i = std::sin(inc);

    s.x = xp * cos_node - yp * cos_i * sin_node;
    s.y = xp * sin_node + yp * cos_i * cos_node;
    s.z = yp * sin_i;

    // Time derivatives of the same expressions.
    const double E_dot = n / one_minus_ecos;
    const double nu_dot = E_dot * root / one_minus_ecos;
    const double u_dot = nu_dot * (1.0 + 2.0 * (eph.cus * c2 - eph.cuc * s2));
    const double r_dot = A * e * sin_E * E_dot + 2.0 * nu_dot * (eph.crs * c2 - eph.crc * s2);
    const double i_dot = eph.idot + 2.0 * nu_dot * (eph.cis * c2 - eph.cic * s2);
    const double xp_dot = r_dot * std::cos(u) - r * u_dot * std::sin(u);
    const double yp_dot = r_dot * std::sin(u) + r * u_dot * std::cos(u);

    s.vx = xp_dot * cos_node - yp_dot * cos_i * sin_node + yp * sin_i * i_dot * sin_node -
           s.y * node_rate;
    s.vy = xp_dot * sin_node + yp_dot * cos_i * cos_node - yp * sin_i * i_dot * cos_node +
           s.x * node_rate;
    s.vz = yp_dot * sin_i + yp * cos_i * i_dot;

    const double dt = Wrap_Half_Week(t - Gps_Time(static_cast<unsigned short>(eph.week), eph.toc));
    s.clock = eph.af0 + eph.af1 * dt + eph.af2 * dt * dt;
    s.relativity = F_REL * e * std::sqrt(A) * sin_E;
    s.eccentric_anomaly = E;
    return s;
}

}  // namespace sim

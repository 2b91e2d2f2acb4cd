// Satellite position, velocity and clock offset from a GPS broadcast ephemeris, with the
// broadcast orbit equations of IS-GPS-200. The simulator and the tests
// use this one piece of orbit code, so a decoded ephemeris and a simulated one agree exactly.
#pragma once

#include "Gps_Time.h"
#include "kernel/Records.h"

namespace sim {

struct Gps_Satellite_State {
    double x = 0.0, y = 0.0, z = 0.0;     // earth-centred, earth-fixed (WGS-84), m
    double vx = 0.0, vy = 0.0, vz = 0.0;  // velocity in the rotating frame, m/s
    double clock = 0.0;                   // af0 + af1*dt + af2*dt^2, s (dt from toc)
    double relativity = 0.0;              // the eccentricity term F*e*sqrt(A)*sin(E), s
    double eccentric_anomaly = 0.0;       // rad
};

// State at GPS time t. The ephemeris carries a full week and its toe; toc is taken in the week
// nearest to t. Kepler's equation is iterated to convergence.
Gps_Satellite_State Gps_Satellite_At(const KeplerData& eph, const Gps_Time& t);

}  // namespace sim

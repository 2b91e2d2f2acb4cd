// Bodies of the position and navigation records built from values, a decoder on the day of
// the real recording, and a way to drain a record pool, for the tests of those handlers.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Greis_Rig.h"
#include "sim/GreisWriter.h"

namespace greis_test {

constexpr double GPS_PI = 3.1415926535898;

inline GreisBody Po_Body(double x, double y, double z, uint8_t solution) {
    return GreisBody().f64(x).f64(y).f64(z).zeros(4).u8(solution);
}
inline GreisBody Pv_Body(double x, double y, double z, uint8_t solution) {
    return GreisBody().f64(x).f64(y).f64(z).zeros(20).u8(solution);
}

// "GA" fields as sent (angles in semicircles).
struct Ga_Fields {
    uint8_t sat = 5;
    int16_t week = 830;
    int32_t toa = 503808;
    uint8_t health = 0;
    float af1 = 3.6379788e-12f;
    float af0 = -1.1444092e-5f;
    float sqrt_a = 5153.62f;
    float ecc = 0.0052f;
    float m0 = 0.25f;
    float omega0 = -0.6f;
    float omega = 0.35f;
    float delta_i = 0.0125f;
    float omega_dot = -2.6e-9f;
};
inline GreisBody Ga_Body(const Ga_Fields& f) {
    return GreisBody()
        .u8(f.sat)
        .i16(f.week)
        .i32(f.toa)
        .u8(f.health)
        .u8(0)
        .u8(0)
        .f32(f.af1)
        .f32(f.af0)
        .f32(f.sqrt_a)
        .f32(f.ecc)
        .f32(f.m0)
        .f32(f.omega0)
        .f32(f.omega)
        .f32(f.delta_i)
        .f32(f.omega_dot);
}

// "GE" fields as sent (angles in semicircles), a plausible GPS orbit.
struct Ge_Fields {
    uint8_t sat = 12;
    uint32_t tow = 381618;
    int16_t iodc = 36;
    int32_t toc = 388800;
    int8_t ura = 0;
    uint8_t health = 0;
    int16_t week = 830;
    float tgd = -1.0710210e-8f;
    float af2 = 0.0f;
    float af1 = -6.8212103e-13f;
    float af0 = 2.1934509e-4f;
    int32_t toe = 388800;
    int16_t iode = 36;
    double sqrt_a = 5153.6724;
    double ecc = 0.0074;
    double m0 = 0.4523;
    double omega0 = -0.7781;
    double i0 = 0.3071;
    double omega = 0.2219;
    float delta_n = 1.5e-9f;
    float omega_dot = -2.6e-9f;
    float idot = 1.2e-11f;
    float crc = 248.5f;
    float crs = 16.1f;
    float cuc = 8.7e-7f;
    float cus = 5.9e-6f;
    float cic = -1.1e-7f;
    float cis = 8.9e-8f;
};
inline GreisBody Ge_Body(const Ge_Fields& f) {
    return GreisBody()
        .u8(f.sat)
        .u32(f.tow)
        .u8(0)
        .i16(f.iodc)
        .i32(f.toc)
        .i8(f.ura)
        .u8(f.health)
        .i16(f.week)
        .f32(f.tgd)
        .f32(f.af2)
        .f32(f.af1)
        .f32(f.af0)
        .i32(f.toe)
        .i16(f.iode)
        .f64(f.sqrt_a)
        .f64(f.ecc)
        .f64(f.m0)
        .f64(f.omega0)
        .f64(f.i0)
        .f64(f.omega)
        .f32(f.delta_n)
        .f32(f.omega_dot)
        .f32(f.idot)
        .f32(f.crc)
        .f32(f.crs)
        .f32(f.cuc)
        .f32(f.cus)
        .f32(f.cic)
        .f32(f.cis);
}

struct Uo_Fields {
    double a0 = -9.3132257e-10;
    float a1 = -1.7763568e-15f;
    uint32_t tot = 405504;
    uint16_t wnt = 830;
    int8_t dt_ls = 17;
    uint8_t dn = 4;
    uint16_t wn_lsf = 817;
    int8_t dt_lsf = 17;
};
inline GreisBody Uo_Body(const Uo_Fields& f) {
    return GreisBody()
        .f64(f.a0)
        .f32(f.a1)
        .u32(f.tot)
        .u16(f.wnt)
        .i8(f.dt_ls)
        .u8(f.dn)
        .u16(f.wn_lsf)
        .i8(f.dt_lsf);
}

inline GreisBody Io_Body(const float (&alpha)[4], const float (&beta)[4]) {
    GreisBody b;
    b.u32(0).u16(0);
    for (float a : alpha) b.f32(a);
    for (float v : beta) b.f32(v);
    return b;
}

// "NA" fields as sent, a plausible GLONASS orbit.
struct Na_Fields {
    uint8_t slot = 7;
    int8_t channel = 5;
    int16_t day_number = 204;  // 23 July
    float t_lambda = 33022.5f;
    uint8_t health_flags = 0;
    float tau_n = -1.3e-4f;
    float ecc = 0.0011f;
    float lambda = -0.4236f;
    float omega = 0.2751f;
    float delta_t = -2655.77f;
    float delta_t_rate = 6.1e-4f;
    float delta_i = 0.0091f;
};
inline GreisBody Na_Body(const Na_Fields& f) {
    return GreisBody()
        .u8(f.slot)
        .i8(f.channel)
        .i16(f.day_number)
        .f32(f.t_lambda)
        .u8(f.health_flags)
        .f32(f.tau_n)
        .zeros(8)
        .f32(f.ecc)
        .f32(f.lambda)
        .f32(f.omega)
        .f32(f.delta_t)
        .f32(f.delta_t_rate)
        .f32(f.delta_i);
}

// "NE" fields as sent (km, km/s, km/s^2).
struct Ne_Fields {
    uint8_t slot = 7;
    int8_t channel = -4;
    int16_t day_number = 204;
    int32_t tk = 45030;
    int32_t tb = 45900;
    uint8_t health = 0;
    uint8_t age = 1;
    uint8_t flags = 0;
    double position[3] = {-11473.5234375, 21402.6821289, 6212.6083984};
    float velocity[3] = {-0.8713684f, 0.4621105f, -3.4716663f};
    float acceleration[3] = {1.86e-9f, -2.79e-9f, 0.0f};
    double tau_c = -2.7939677e-8;
    float tau_n = 7.4e-5f;
    float gamma_n = 9.09e-13f;
};
inline GreisBody Ne_Body(const Ne_Fields& f) {
    GreisBody b;
    b.u8(f.slot)
        .i8(f.channel)
        .i16(f.day_number)
        .i32(f.tk)
        .i32(f.tb)
        .u8(f.health)
        .u8(f.age)
        .u8(f.flags);
    for (double p : f.position) b.f64(p);
    for (float v : f.velocity) b.f32(v);
    for (float a : f.acceleration) b.f32(a);
    return b.f64(f.tau_c).f32(f.tau_n).f32(f.gamma_n);
}

// A decoder on 2015-07-23 (GPS week 1854, 830 modulo 1024): the computer's clock at noon with
// the week state at its start, the receiver time the given GPS time of that day.
struct Navigation_Rig {
    Fixed_Clock clock{Midnight(2015, 7, 23) + 43200.0};
    Greis_Rig rig;
    explicit Navigation_Rig(double time_of_day = 43200.25) {
        rig.decoder.receiver_time = Midnight(2015, 7, 23) + time_of_day;
    }
    bool Handle(const char* id, const GreisBody& body) {
        return rig.decoder.Handle(id, Bytes(body));
    }
    int32_t Receipt() const {
        return static_cast<int32_t>(std::floor(rig.decoder.receiver_time + 0.5));
    }
};

// Takes every record of a pool for the life of the object, so that the next Malloc fails.
template <class Server, class Record>
class Drained_Pool {
  public:
    Drained_Pool(Server& server, Record* (Server::*take)(), void (Server::*give)(Record*&))
        : server_(server), give_(give) {
        while (Record* r = (server_.*take)()) held_.push_back(r);
    }
    ~Drained_Pool() {
        for (Record*& r : held_) (server_.*give_)(r);
    }
    Drained_Pool(const Drained_Pool&) = delete;
    Drained_Pool& operator=(const Drained_Pool&) = delete;

  private:
    Server& server_;
    void (Server::*give_)(Record*&);
    std::vector<Record*> held_;
};

}  // namespace greis_test

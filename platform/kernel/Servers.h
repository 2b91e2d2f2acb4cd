// The servers and clients of each record kind.
#pragma once

#include "Position.h"
#include "kernel/EPO_DATA.h"
#include "kernel/Object_Server.h"
#include "kernel/Records.h"

// Declares X_Server with Malloc_X, Send_X (virtual), Free_X and Get_X over Record_Server<R>,
// and X_Client that answers its probe code. One row per record kind.
//
// POOL is the kind's pool size. A producer holds one record at a time (a decoder fills one
// epoch and sends it before it takes the next) and a client gives each record back after use;
// the pool leaves room for a client that keeps a few besides. An epoch record is large (some
// 19 KB), so its pool is the smallest; the others cost little.
#define KERNEL_RECORD_KIND(X, RECORD, PROBE, POOL, MALLOC_PARAMS, MALLOC_CHECK, EXTRA)  \
    class X##_Server : public Record_Server<RECORD> {                                   \
      public:                                                                           \
        static constexpr const char* Name = #X "_Server";                               \
        static const char* ClassName() { return Name; }                                 \
        static constexpr size_t POOL_SIZE = POOL;                                       \
        explicit X##_Server(const char* name = "", size_t pool = POOL_SIZE)             \
            : Object(name), Client_Server(name), Record_Server<RECORD>(name, pool) {}   \
        RECORD* Malloc_##X MALLOC_PARAMS {                                              \
            MALLOC_CHECK;                                                               \
            return Take();                                                              \
        }                                                                               \
        virtual bool Send_##X(RECORD*& record) { return Deliver(record); }              \
        void Free_##X(RECORD*& record) { Give(record); }                                \
        RECORD* Get_##X() { return Current(); }                                         \
        bool IsInheritedFrom(const char* name) const override {                         \
            return Same_Class_Name(name, Name) || Object_Server::IsInheritedFrom(name); \
        }                                                                               \
        EXTRA                                                                           \
    };                                                                                  \
    class X##_Client : public Object_Client {                                           \
      public:                                                                           \
        static constexpr const char* Name = #X "_Client";                               \
        static const char* ClassName() { return Name; }                                 \
        explicit X##_Client(const char* name = "")                                      \
            : Object(name), Client_Server(name), Object_Client(name) {}                 \
        bool Send(Object_Server& server, CL_Mesg code) override {                       \
            return code == PROBE || Object_Client::Send(server, code);                  \
        }                                                                               \
        bool IsInheritedFrom(const char* name) const override {                         \
            return Same_Class_Name(name, Name) || Object_Client::IsInheritedFrom(name); \
        }                                                                               \
    };

// clang-format off
KERNEL_RECORD_KIND(Obs, EPO_DATA, PROBE_OBS, 8, (int satellites = EPO_DATA::MAX_SATS),
                   if (satellites < 0 || satellites > EPO_DATA::MAX_SATS) return nullptr,
    public:
        // Largest code difference between satellites that the consumer accepts, metres.
        void Max_Code_Delta_Sat(double metres) { max_code_delta_sat_ = metres; }
        double Get_Max_Code_Delta_Sat() const { return max_code_delta_sat_; }
    private:
        double max_code_delta_sat_ = 0.0;)
KERNEL_RECORD_KIND(Eph, KeplerData, PROBE_EPH, 16, (), (void)0, )
KERNEL_RECORD_KIND(Pos, Position, PROBE_POS, 16, (), (void)0, )
KERNEL_RECORD_KIND(Alm, almanac, PROBE_ALM, 16, (), (void)0, )
KERNEL_RECORD_KIND(UTC, UTCT, PROBE_UTC, 16, (), (void)0, )
KERNEL_RECORD_KIND(Voltage, Voltage_Data, PROBE_VOLTAGE, 16, (), (void)0, )
KERNEL_RECORD_KIND(Event, Event_Data, PROBE_EVENT, 16, (), (void)0, )
KERNEL_RECORD_KIND(IONO, IONOT, PROBE_IONO, 16, (), (void)0, )
KERNEL_RECORD_KIND(Glo_Eph, GlonassEph, PROBE_GLO_EPH, 16, (), (void)0, )
KERNEL_RECORD_KIND(Met, Met_Data, PROBE_MET, 16, (), (void)0, )
KERNEL_RECORD_KIND(WAAS, WAAS_Data, PROBE_WAAS, 16, (), (void)0, )

// clang-format on

#undef KERNEL_RECORD_KIND

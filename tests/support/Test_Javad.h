// Concrete GREIS decoders for tests: the JAVAD and JAVAD_9600 variants with every member open
// to the test, a virtual clock in place of real waits, and a way to run one record's handler
// directly.
#pragma once

#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

#include "JAVAD_Base/JAVAD.h"
#include "JAVAD_Base/JAVAD_9600.h"

// Friend of JAVAD_Base: reaches the private operations.
struct JAVAD_Base_Test_Peer {
    static void CheckForSend(JAVAD_Base& d) { d.CheckForSend(); }
    static void CheckForMsJumps(JAVAD_Base& d) { d.CheckForMsJumps(); }
    static bool PrintValue(JAVAD_Base& d, const char* name) { return d.PrintValue(name); }
};

template <class Variant>
class Test_Variant : public Variant {
  public:
    // The most derived class builds the shared virtual bases; these are the variants' own.
    Test_Variant()
        : Object(Variant::Name),
          Client_Server(Variant::Name),
          Type_Code_Phase(Variant::Name, true, true, true, true, true, true, false, false, false,
                          false, false, true, true, false, 100),
          String_Byte_Server(Variant::Name, Decoder::COMMAND_QUEUE_SIZE,
                             &this->Get_Error_Handler()),
          Variant() {}

    // Virtual clock: every wait adds to slept_ms. on_wait, when set, runs in every wait: where
    // another thread must progress (a reader delivering the receiver's answers) it waits for
    // that, so what a wait lets happen does not depend on the machine's load.
    void Sleep(unsigned long milliseconds, int) const override {
        slept_ms += milliseconds;
        waits.fetch_add(1);
        if (on_wait) on_wait();
    }
    mutable std::atomic<unsigned long> slept_ms{0};
    mutable std::atomic<unsigned long> waits{0};
    std::function<void()> on_wait;

    // Runs the handler of record id on a body (checksum excluded) as the framing would after
    // its checks: body, body_length and data_sets set, flags added on success. Returns the
    // handler's result.
    bool Handle(const char* id, const std::vector<uint8_t>& bytes) {
        const auto* row = JAVAD_Base::Find_Command(id);
        if (!row || bytes.size() > JAVAD_Base::BODY_SIZE) return false;
        if (!bytes.empty()) std::memcpy(this->body, bytes.data(), bytes.size());
        this->body_length = static_cast<uint32_t>(bytes.size());
        this->data_sets =
            row->element_size
                ? static_cast<uint32_t>((bytes.size() - row->fixed_size) / row->element_size)
                : 1u;
        this->act_data_struct = row;
        const bool ok = (this->*(row->handler))();
        if (ok) this->epoch_flags |= row->flag;
        return ok;
    }

    using Decoder::epoch_time;
    using Decoder::firmware_text;
    using Decoder::leap_second_of_week;
    using Decoder::leap_seconds;
    using Decoder::leap_seconds_next;
    using Decoder::leap_week;
    using Decoder::serial_text;
    using Decoder::type_text;
    using JAVAD_Base::act_data_struct;
    using JAVAD_Base::body;
    using JAVAD_Base::body_length;
    using JAVAD_Base::ca_code;
    using JAVAD_Base::command_counter;
    using JAVAD_Base::data_sets;
    using JAVAD_Base::day_start;
    using JAVAD_Base::entry_slot;
    using JAVAD_Base::epoch_flags;
    using JAVAD_Base::frame_state;
    using JAVAD_Base::glonass_count;
    using JAVAD_Base::gps_count;
    using JAVAD_Base::gps_in_last_epoch;
    using JAVAD_Base::info_received;
    using JAVAD_Base::Init_Data;
    using JAVAD_Base::last_ca_code;
    using JAVAD_Base::last_reply_number;
    using JAVAD_Base::last_seen;
    using JAVAD_Base::last_sent_time;
    using JAVAD_Base::last_tracking_time;
    using JAVAD_Base::lock_pending;
    using JAVAD_Base::ms_jump;
    using JAVAD_Base::open_epoch;
    using JAVAD_Base::Open_Epoch;
    using JAVAD_Base::phase_raw;
    using JAVAD_Base::phase_wraps;
    using JAVAD_Base::prev_day_start;
    using JAVAD_Base::quality;
    using JAVAD_Base::receiver_time;
    using JAVAD_Base::required_flags;
    using JAVAD_Base::sample_interval;
    using JAVAD_Base::sat_count;
    using JAVAD_Base::sat_index;
    using JAVAD_Base::SendString;
    using JAVAD_Base::slot_sat;
    using JAVAD_Base::time_of_day;
};

using Test_JAVAD = Test_Variant<JAVAD>;
using Test_JAVAD_9600 = Test_Variant<JAVAD_9600>;

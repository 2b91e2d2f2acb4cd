// Concrete decoders of every framework class for the tests, with waits and receiver requests
// recorded in one event log, and small clients that log what reaches them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DECODER/Decoder.h"
#include "DECODER/GLONASS_Decoder.h"
#include "DECODER/GPS_Decoder.h"
#include "DECODER/GPS_GLONASS_Decoder.h"
#include "kernel/Byte_Server.h"

using Event_Log = std::vector<std::string>;

// Members a test reads or sets directly; one block for every test decoder.
class Test_Access {
  public:
    virtual ~Test_Access() = default;
    virtual Decoder& decoder() = 0;
    virtual int32_t& leap_seconds() = 0;
    virtual int32_t& leap_seconds_next() = 0;
    virtual char* type_text() = 0;
    virtual char* serial_text() = 0;
    virtual char* firmware_text() = 0;

    // Waits and the three navigation requests, in the order they happened.
    mutable Event_Log events;
    mutable unsigned long slept_ms = 0;
    int idle_calls = 0;
    int resets = 0;
    // Unset: the framework's default answer.
    std::optional<bool> utc_result, ephemeris_result, almanac_result;
    struct Sat_Call {
        unsigned short sat;
        bool enable;
        bool flag;
    };
    std::vector<Sat_Call> sat_calls;
};

template <class Base>
class Test_Decoder : public Base, public Test_Access {
  public:
    static constexpr const char* TEST_NAME = "Test decoder";

    Test_Decoder()
        : Object(TEST_NAME),
          Client_Server(TEST_NAME),
          Type_Code_Phase(TEST_NAME),
          String_Byte_Server(TEST_NAME, Decoder::COMMAND_QUEUE_SIZE, &this->Get_Error_Handler()),
          Base(TEST_NAME, Decoder::NUMBER_JAVAD, Decoder::COMMAND_QUEUE_SIZE) {}

    bool Init(Byte_Server&, unsigned int) override { return true; }
    // A virtual clock: nothing in a test waits for real.
    void Sleep(unsigned long milliseconds, int) const override {
        events.push_back("sleep " + std::to_string(milliseconds));
        slept_ms += milliseconds;
    }
    void Idle() override { ++idle_calls; }
    void Reset_Data() override {
        ++resets;
        Base::Reset_Data();
    }
    bool Get_UTC_IONO() override {
        events.push_back("utc");
        return utc_result ? *utc_result : Base::Get_UTC_IONO();
    }
    bool Get_Ephemeris() override {
        events.push_back("ephemeris");
        return ephemeris_result ? *ephemeris_result : Base::Get_Ephemeris();
    }
    bool Get_Almanac() override {
        events.push_back("almanac");
        return almanac_result ? *almanac_result : Base::Get_Almanac();
    }
    bool Receiver_Sat(unsigned short sat, bool enable, bool flag) override {
        sat_calls.push_back({sat, enable, flag});
        return Base::Receiver_Sat(sat, enable, flag);
    }

    Decoder& decoder() override { return *this; }
    int32_t& leap_seconds() override { return this->Decoder::leap_seconds; }
    int32_t& leap_seconds_next() override { return this->Decoder::leap_seconds_next; }
    char* type_text() override { return this->Decoder::type_text; }
    char* serial_text() override { return this->Decoder::serial_text; }
    char* firmware_text() override { return this->Decoder::firmware_text; }
};

using Test_Base_Decoder = Test_Decoder<Decoder>;
using Test_GPS_Decoder = Test_Decoder<GPS_Decoder>;
using Test_GLONASS_Decoder = Test_Decoder<GLONASS_Decoder>;
using Test_GPS_GLONASS_Decoder = Test_Decoder<GPS_GLONASS_Decoder>;

enum class Kind { Base, GPS, GLONASS, GPS_GLONASS };

inline const char* Kind_Name(Kind kind) {
    switch (kind) {
        case Kind::Base:
            return "Decoder";
        case Kind::GPS:
            return "GPS";
        case Kind::GLONASS:
            return "GLONASS";
        case Kind::GPS_GLONASS:
            return "GPS_GLONASS";
    }
    return "?";
}

inline std::unique_ptr<Test_Access> Make_Decoder(Kind kind) {
    switch (kind) {
        case Kind::Base:
            return std::make_unique<Test_Base_Decoder>();
        case Kind::GPS:
            return std::make_unique<Test_GPS_Decoder>();
        case Kind::GLONASS:
            return std::make_unique<Test_GLONASS_Decoder>();
        case Kind::GPS_GLONASS:
            return std::make_unique<Test_GPS_GLONASS_Decoder>();
    }
    return nullptr;
}

// The port writer: takes every flushed byte. Each flush arrives as one chunk, logged as
// "out <bytes>" when a log is given.
class Queue_Byte_Capture : public Byte_Client {
  public:
    explicit Queue_Byte_Capture(Event_Log* log = nullptr)
        : Object("writer"), Client_Server("writer"), Byte_Client("writer"), log_(log) {}

    bool Send(Byte_Server& server, CL_Mesg code) override {
        if (code == CL_DEMAND) return server.Request(1);
        if (code == CL_DATA) {
            std::string chunk;
            unsigned char buffer[512];
            for (unsigned n; (n = server.GetNBytes(buffer, sizeof buffer)) > 0;)
                chunk.append(reinterpret_cast<const char*>(buffer), n);
            bytes += chunk;
            if (log_) log_->push_back("out " + chunk);
            return true;
        }
        if (log_) log_->push_back("writer " + std::to_string(code));
        return true;
    }
    bool Set_Speed(unsigned long speed) override {
        requested_speed = speed;
        return accept_speed;
    }
    unsigned long Get_Speed() override { return current_speed; }

    std::string bytes;
    unsigned long requested_speed = 0;
    unsigned long current_speed = 0;
    bool accept_speed = true;

  private:
    Event_Log* log_;
};

// A data client of one record kind that logs "<tag> <code>" for every code but the probes
// and the pump codes; with a watched decoder it adds the receiver type text it saw then.
template <class Client_Base>
class Logging_Client : public Client_Base {
  public:
    Logging_Client(const char* tag, Event_Log& log)
        : Object(tag), Client_Server(tag), Client_Base(tag), tag_(tag), log_(log) {}

    bool Send(Object_Server& server, CL_Mesg code) override {
        const bool probe = code >= PROBE_OBS && code <= PROBE_WAAS;
        if (code != CL_DATA && code != CL_DEMAND && !probe) {
            std::string entry = std::string(tag_) + " " + std::to_string(code);
            if (watched) entry += std::string(" ") + watched->Get_Receiver_Type();
            log_.push_back(entry);
        }
        return Client_Base::Send(server, code);
    }
    const Decoder* watched = nullptr;

  private:
    const char* tag_;
    Event_Log& log_;
};

// A client that accepts the listed probe codes and logs every probe it is offered.
class Probe_Client : public Object_Client {
  public:
    explicit Probe_Client(std::vector<unsigned> accepted)
        : Object("probe"),
          Client_Server("probe"),
          Object_Client("probe"),
          accepted_(std::move(accepted)) {}

    bool Send(Object_Server&, CL_Mesg code) override {
        offered.push_back(code);
        for (unsigned a : accepted_)
            if (a == code) return true;
        return false;
    }
    std::vector<unsigned> offered;

  private:
    std::vector<unsigned> accepted_;
};

// The name of the server of the decoder that holds the client, or "" when none does.
inline std::string Holder(Decoder& d, const Object_Client* client) {
    const struct {
        Object_Server* server;
        const char* name;
    } servers[] = {
        {static_cast<Obs_Server*>(&d), Obs_Server::Name},
        {static_cast<Pos_Server*>(&d), Pos_Server::Name},
        {static_cast<Alm_Server*>(&d), Alm_Server::Name},
        {static_cast<UTC_Server*>(&d), UTC_Server::Name},
        {static_cast<Event_Server*>(&d), Event_Server::Name},
        {static_cast<IONO_Server*>(&d), IONO_Server::Name},
        {static_cast<Met_Server*>(&d), Met_Server::Name},
        {static_cast<WAAS_Server*>(&d), WAAS_Server::Name},
        {static_cast<Voltage_Server*>(&d), Voltage_Server::Name},
        {dynamic_cast<Eph_Server*>(&d), Eph_Server::Name},
        {dynamic_cast<Glo_Eph_Server*>(&d), Glo_Eph_Server::Name},
    };
    std::string holder;
    for (const auto& s : servers)
        if (s.server && s.server->Client() == client) holder += s.name;
    return holder;
}

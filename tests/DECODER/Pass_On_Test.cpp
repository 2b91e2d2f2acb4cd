#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Test_Decoders.h"

namespace {

// One logging client of every kind plus the port writer, all writing to one log.
struct Logged_Decoder {
    explicit Logged_Decoder(Kind kind) : access(Make_Decoder(kind)), d(access->decoder()) {
        for (Object_Client* c : std::initializer_list<Object_Client*>{
                 &obs, &pos, &alm, &utc, &event, &iono, &met, &waas, &voltage, &eph, &glo})
            d.Connect(c);
        d.Connect(&writer);
    }
    // Sends the code as the receiver's byte server would; returns what the clients saw.
    Event_Log Send(unsigned code) {
        log.clear();
        EXPECT_TRUE(d.Send(port, static_cast<CL_Mesg>(code)));
        return log;
    }

    Event_Log log;
    std::unique_ptr<Test_Access> access;
    Decoder& d;
    Byte_Server port{"port"};
    Logging_Client<Obs_Client> obs{"Obs", log};
    Logging_Client<Pos_Client> pos{"Pos", log};
    Logging_Client<Alm_Client> alm{"Alm", log};
    Logging_Client<UTC_Client> utc{"UTC", log};
    Logging_Client<Event_Client> event{"Event", log};
    Logging_Client<IONO_Client> iono{"IONO", log};
    Logging_Client<Met_Client> met{"Met", log};
    Logging_Client<WAAS_Client> waas{"WAAS", log};
    Logging_Client<Voltage_Client> voltage{"Voltage", log};
    Logging_Client<Eph_Client> eph{"Eph", log};
    Logging_Client<Glo_Eph_Client> glo{"Glo", log};
    Queue_Byte_Capture writer{&log};
};

// The tags that hear a code, in order; "nine" stands for the nine servers and the writer.
Event_Log Expected(const std::vector<std::string>& tags, unsigned code) {
    Event_Log out;
    for (const std::string& tag : tags) {
        if (tag == "nine") {
            for (const char* t :
                 {"Obs", "Pos", "Alm", "UTC", "Event", "IONO", "Met", "WAAS", "Voltage"})
                out.push_back(std::string(t) + " " + std::to_string(code));
            out.push_back("writer " + std::to_string(code));
        } else {
            out.push_back(tag + " " + std::to_string(code));
        }
    }
    return out;
}

struct Pass_Case {
    Kind kind;
    unsigned code;
    std::vector<std::string> tags;
};

class Pass_On : public ::testing::TestWithParam<Pass_Case> {};

TEST_P(Pass_On, ClientsHearTheCodeInOrder) {
    const Pass_Case& c = GetParam();
    Logged_Decoder logged(c.kind);
    EXPECT_EQ(logged.Send(c.code), Expected(c.tags, c.code));
}

std::vector<Pass_Case> Pass_Cases() {
    std::vector<Pass_Case> cases;
    for (unsigned code : {10u, 20u, 50u, 140u, 150u, 20000u}) {
        cases.push_back({Kind::Base, code, {"nine"}});
        cases.push_back({Kind::GPS, code, {"Eph", "nine"}});
        cases.push_back({Kind::GLONASS, code, {"Glo", "nine"}});
        const bool both_ephemeris = code == 10 || code == 20 || code == 20000;
        cases.push_back({Kind::GPS_GLONASS, code,
                         both_ephemeris ? std::vector<std::string>{"Eph", "Glo", "nine"}
                                        : std::vector<std::string>{"nine"}});
    }
    cases.push_back({Kind::Base, 30, {}});
    cases.push_back({Kind::GPS, 30, {"Eph"}});
    cases.push_back({Kind::GLONASS, 30, {"Glo"}});
    cases.push_back({Kind::GPS_GLONASS, 30, {"Eph", "Glo"}});
    for (Kind kind : {Kind::Base, Kind::GPS, Kind::GLONASS, Kind::GPS_GLONASS})
        for (unsigned code : {40u, 200u, 70u, 80u, 99u}) cases.push_back({kind, code, {}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Decoder, Pass_On, ::testing::ValuesIn(Pass_Cases()), [](const auto& p) {
    return std::string(Kind_Name(p.param.kind)) + "_" + std::to_string(p.param.code);
});

class Every_Kind_Events : public ::testing::TestWithParam<Kind> {};

TEST_P(Every_Kind_Events, IdleCodesCallIdle) {
    Logged_Decoder logged(GetParam());
    logged.Send(40);
    logged.Send(200);
    logged.Send(10);
    EXPECT_EQ(logged.access->idle_calls, 2);
}

TEST_P(Every_Kind_Events, ResetReachesTheMostDerivedOverrideAndRestoresUnknown) {
    Logged_Decoder logged(GetParam());
    Test_Access& a = *logged.access;
    EXPECT_EQ(a.resets, 0);  // the constructor resets with the decoder's own operation
    for (char* text : {a.type_text(), a.serial_text(), a.firmware_text()})
        EXPECT_STREQ(text, "UNKNOWN");
    std::strcpy(a.type_text(), "TRE_G3T");
    std::strcpy(a.serial_text(), "00123");
    std::strcpy(a.firmware_text(), "3.6.7");
    a.leap_seconds() = 17;
    a.leap_seconds_next() = 18;
    logged.Send(20000);
    EXPECT_EQ(a.resets, 1);
    EXPECT_STREQ(logged.d.Get_Receiver_Type(), "UNKNOWN");
    EXPECT_STREQ(logged.d.Get_Serial_Number(), "UNKNOWN");
    EXPECT_STREQ(logged.d.Get_Firmware_Version(), "UNKNOWN");
    EXPECT_EQ(a.leap_seconds(), 0);
    EXPECT_EQ(a.leap_seconds_next(), 0);
}

INSTANTIATE_TEST_SUITE_P(Decoder, Every_Kind_Events,
                         ::testing::Values(Kind::Base, Kind::GPS, Kind::GLONASS, Kind::GPS_GLONASS),
                         [](const auto& p) { return std::string(Kind_Name(p.param)); });

TEST(Pass_On_Reset, EphemerisClientsHearOfTheResetBeforeItHappens) {
    Logged_Decoder logged(Kind::GPS_GLONASS);
    std::strcpy(logged.access->type_text(), "DELTA");
    logged.eph.watched = logged.glo.watched = logged.obs.watched = &logged.d;
    const Event_Log log = logged.Send(20000);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "Eph 20000 DELTA");
    EXPECT_EQ(log[1], "Glo 20000 DELTA");
    EXPECT_EQ(log[2], "Obs 20000 UNKNOWN");
}

TEST(Decoder_Options, NeutralDefaults) {
    Test_Base_Decoder d;
    char empty[] = "";
    EXPECT_EQ(d.max_Sats(), 0);
    EXPECT_EQ(d.Get_Receiver_ID(), -1);
    EXPECT_FALSE(d.ConfigMetInterface(empty, empty, 1, 9600, 8, 0, 1));
    EXPECT_TRUE(d.Get_Voltage());
    EXPECT_TRUE(d.IsDualFrequency());
    EXPECT_EQ(d.Get_GPS_2_UTC(), 0);
    EXPECT_EQ(d.Get_Decoder_Number(), Decoder::NUMBER_JAVAD);
    EXPECT_FALSE(d.IsUsedAsRover());
    EXPECT_EQ(d.Get_rtime(), 0.0L);
}

}  // namespace

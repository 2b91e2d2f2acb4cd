/*
 * Checks how each kind of decoder hands a connecting client to one of its servers. A Probe_Client
 * accepts the codes it was given and records each one it is asked, so a test sees both who took
 * the client and how far the search went; Holder then looks for that pointer among the servers. A
 * second suite runs over the four kinds and covers null clients, disconnecting and the class names
 * a decoder answers to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Test_Decoders.h"
#include "support/Recording_Clients.h"

namespace {

// The order matters, because offered lists are compared element by element: 10041 stands last
// although its number is smaller than 10050.
const std::vector<unsigned> nine_probes = {10000, 10020, 10030, 10040, 10045,
                                           10050, 10080, 10081, 10041};

std::vector<unsigned> Then_Nine(std::vector<unsigned> first) {
    first.insert(first.end(), nine_probes.begin(), nine_probes.end());
    return first;
}

struct Route_Case {
    const char* name;
    Kind kind;
    // Order has no effect here, since Probe_Client just searches the list: {10020, 10000} still
    // ends at 10000 because the decoder asks that first.
    std::vector<unsigned> accepted;
    std::string holder;  // "" when the client is refused
    // Stops at the accepted code, as no further probe may follow an acceptance; a refused client
    // sees the full list.
    std::vector<unsigned> offered;
};

class Routing : public ::testing::TestWithParam<Route_Case> {};

TEST_P(Routing, EarliestAcceptedServerTakesTheClient) {
    const Route_Case& c = GetParam();
    auto d = Make_Decoder(c.kind);
    Probe_Client client(c.accepted);
    EXPECT_EQ(d->decoder().Connect(&client), !c.holder.empty());
    // Holder joins the names of all servers that hold the client, so equality also rules out a
    // second holder.
    EXPECT_EQ(Holder(d->decoder(), &client), c.holder);
    EXPECT_EQ(client.offered, c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, Routing,
    ::testing::Values(
        Route_Case{"obs_before_pos", Kind::Base, {10020, 10000}, "Obs_Server", {10000}},
        Route_Case{"iono_before_waas",
                   Kind::Base,
                   {10081, 10050},
                   "IONO_Server",
                   {10000, 10020, 10030, 10040, 10045, 10050}},
        Route_Case{"voltage_offered_last", Kind::Base, {10041}, "Voltage_Server", nine_probes},
        Route_Case{"base_has_no_ephemeris", Kind::Base, {10010, 10070}, "", nine_probes},
        Route_Case{"gps_ephemeris_first", Kind::GPS, {10000, 10010}, "Eph_Server", {10010}},
        Route_Case{
            "gps_then_the_nine", Kind::GPS, {10070, 10020}, "Pos_Server", {10010, 10000, 10020}},
        Route_Case{
            "glonass_ephemeris_first", Kind::GLONASS, {10000, 10070}, "Glo_Eph_Server", {10070}},
        Route_Case{"glonass_refuses_gps_ephemeris", Kind::GLONASS, {10010}, "", Then_Nine({10070})},
        Route_Case{
            "both_gps_before_glonass", Kind::GPS_GLONASS, {10070, 10010}, "Eph_Server", {10010}},
        Route_Case{"both_glonass_before_obs",
                   Kind::GPS_GLONASS,
                   {10000, 10070},
                   "Glo_Eph_Server",
                   {10010, 10070}},
        Route_Case{"both_met",
                   Kind::GPS_GLONASS,
                   {10080},
                   "Met_Server",
                   {10010, 10070, 10000, 10020, 10030, 10040, 10045, 10050, 10080}},
        Route_Case{"both_nothing_accepted", Kind::GPS_GLONASS, {}, "", Then_Nine({10010, 10070})}),
    [](const auto& p) { return std::string(p.param.name); });

class Every_Kind : public ::testing::TestWithParam<Kind> {};

TEST_P(Every_Kind, NullClientIsRefused) {
    auto d = Make_Decoder(GetParam());
    // The cast gives the null a type, which selects the Connect for data clients and not the one
    // for the port writer.
    EXPECT_FALSE(d->decoder().Connect(static_cast<Object_Client*>(nullptr)));
}

TEST_P(Every_Kind, DisconnectDetachesEveryClientAndThePortWriter) {
    auto d = Make_Decoder(GetParam());
    Decoder& decoder = d->decoder();
    Recording_Clients clients;
    // Nine servers are common to all kinds; GPS and GLONASS add one ephemeris server each, and the
    // combined kind has both, hence 11.
    const int expected = GetParam() == Kind::Base ? 9 : GetParam() == Kind::GPS_GLONASS ? 11 : 10;
    EXPECT_EQ(clients.Connect_All(decoder), expected);
    Queue_Byte_Capture writer;
    ASSERT_TRUE(decoder.Connect(&writer));
    decoder.Disconnect();
    for (const Object_Client* c : clients.All()) EXPECT_EQ(Holder(decoder, c), "");
    // Each server base has its own Client(), so the cast names the one meant; Holder's table
    // doesn't cover the port writer.
    EXPECT_EQ(static_cast<String_Byte_Server&>(decoder).Client(), nullptr);
}

TEST_P(Every_Kind, ClassNamesAndValidity) {
    auto d = Make_Decoder(GetParam());
    const Decoder& decoder = d->decoder();
    EXPECT_TRUE(decoder.IsValid());
    for (const char* name :
         {"Decoder Basisklasse", "Byte_Client", "Command-Server for Receiver", "String_Byte_Server",
          "Code_Phase", "Obs_Server", "Voltage_Server", "Client_Server", "Object"})
        EXPECT_TRUE(decoder.IsInheritedFrom(name)) << name;
    EXPECT_FALSE(decoder.IsInheritedFrom("JAVAD"));
    const Kind k = GetParam();
    // The combined decoder has both ephemeris servers, yet must not answer to the name of either
    // single decoder.
    EXPECT_EQ(decoder.IsInheritedFrom("GPS Decoder"), k == Kind::GPS);
    EXPECT_EQ(decoder.IsInheritedFrom("GLONASS Decoder"), k == Kind::GLONASS);
    EXPECT_EQ(decoder.IsInheritedFrom("GPS and GLONASS Decoder"), k == Kind::GPS_GLONASS);
    EXPECT_EQ(decoder.IsInheritedFrom("Eph_Server"), k == Kind::GPS || k == Kind::GPS_GLONASS);
    EXPECT_EQ(decoder.IsInheritedFrom("Glo_Eph_Server"),
              k == Kind::GLONASS || k == Kind::GPS_GLONASS);
}

INSTANTIATE_TEST_SUITE_P(Decoder, Every_Kind,
                         ::testing::Values(Kind::Base, Kind::GPS, Kind::GLONASS, Kind::GPS_GLONASS),
                         [](const auto& p) { return std::string(Kind_Name(p.param)); });

}  // namespace

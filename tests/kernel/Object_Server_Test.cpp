// Record pools of the object servers, delivery to a client, and the probe answers of each kind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "kernel/Servers.h"

namespace {

TEST(RecordPool, MallocReturnsNullWhenThePoolIsExhausted) {
    Obs_Server server("obs", 2);
    EPO_DATA* a = server.Malloc_Obs();
    EPO_DATA* b = server.Malloc_Obs(24);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(server.Malloc_Obs(), nullptr);
    EXPECT_EQ(server.Records_Out(), 2u);
    server.Free_Obs(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(server.Records_Out(), 1u);
    EPO_DATA* again = server.Malloc_Obs();
    EXPECT_NE(again, nullptr);
    server.Free_Obs(again);
    server.Free_Obs(b);
    EXPECT_EQ(server.Records_Out(), 0u);
    // Three records were handed out; the refused request counts for nothing.
    EXPECT_EQ(server.Records_Taken(), 3u);
}

TEST(RecordPool, MallocObsRefusesSatelliteCountsOutOfRange) {
    Obs_Server server("obs", 4);
    EXPECT_EQ(server.Malloc_Obs(-1), nullptr);
    EXPECT_EQ(server.Malloc_Obs(EPO_DATA::MAX_SATS + 1), nullptr);
    EPO_DATA* full = server.Malloc_Obs(EPO_DATA::MAX_SATS);
    EXPECT_NE(full, nullptr);
    EXPECT_EQ(server.Records_Out(), 1u);
    server.Free_Obs(full);
}

TEST(RecordPool, ARecordComesOutOfThePoolEmpty) {
    Obs_Server server("obs", 1);
    EPO_DATA* epoch = server.Malloc_Obs();
    epoch->StoreDoubleObs(OBS_CODE_CA, 2.0e7, 0);
    epoch->StoreUint8Epo(EPO_SAT_COUNT, 1);
    server.Free_Obs(epoch);
    epoch = server.Malloc_Obs();
    EXPECT_EQ(epoch->ReadDoubleObs(OBS_CODE_CA, 0), -1.0);
    EXPECT_EQ(epoch->ReadUint8Epo(EPO_SAT_COUNT), -1);
    server.Free_Obs(epoch);
}

// An observation client that takes the record or not, and gives it back at once or keeps it.
class Obs_Taker : public Obs_Client {
  public:
    enum Mode { IGNORE, TAKE_AND_FREE, TAKE_AND_KEEP };
    explicit Obs_Taker(Mode mode) : Object("taker"), Client_Server("taker"), mode_(mode) {}
    bool Send(Object_Server& server, CL_Mesg code) override {
        if (code != CL_DATA) return Obs_Client::Send(server, code);
        auto& obs = static_cast<Obs_Server&>(server);
        if (mode_ == IGNORE) return true;
        kept = obs.Get_Obs();
        if (mode_ == TAKE_AND_FREE) obs.Free_Obs(kept);
        return true;
    }
    EPO_DATA* kept = nullptr;

  private:
    Mode mode_;
};

struct Delivery_Case {
    const char* name;
    bool has_client;
    Obs_Taker::Mode mode;
    bool sent;
    size_t out_after;
};

class Delivery : public ::testing::TestWithParam<Delivery_Case> {};

TEST_P(Delivery, ARecordNotKeptByTheClientReturnsToThePool) {
    const Delivery_Case c = GetParam();
    Obs_Server server("obs", 2);
    Obs_Taker client(c.mode);
    if (c.has_client) {
        ASSERT_TRUE(server.Connect(&client));
    }
    EPO_DATA* epoch = server.Malloc_Obs();
    ASSERT_NE(epoch, nullptr);
    EXPECT_EQ(server.Send_Obs(epoch), c.sent);
    EXPECT_EQ(epoch, nullptr);  // no longer the sender's either way
    EXPECT_EQ(server.Records_Out(), c.out_after);
    if (client.kept) server.Free_Obs(client.kept);
    EXPECT_EQ(server.Records_Out(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, Delivery,
    ::testing::Values(Delivery_Case{"NoClient", false, Obs_Taker::IGNORE, false, 0},
                      Delivery_Case{"NotTaken", true, Obs_Taker::IGNORE, true, 0},
                      Delivery_Case{"TakenAndFreed", true, Obs_Taker::TAKE_AND_FREE, true, 0},
                      Delivery_Case{"TakenAndKept", true, Obs_Taker::TAKE_AND_KEEP, true, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RecordPool, SendingOrFreeingNullIsHarmless) {
    Obs_Server server("obs", 1);
    EPO_DATA* none = nullptr;
    EXPECT_FALSE(server.Send_Obs(none));
    server.Free_Obs(none);
    EXPECT_EQ(server.Records_Out(), 0u);
}

TEST(RecordPool, OnlyThePoolsOwnRecordsAreTakenBack) {
    Obs_Server server("obs", 2), other("other", 1);
    EPO_DATA* ours = server.Malloc_Obs();
    EPO_DATA* const theirs = other.Malloc_Obs();
    EPO_DATA outside;
    for (EPO_DATA* stranger :
         {theirs, &outside, reinterpret_cast<EPO_DATA*>(reinterpret_cast<char*>(ours) + 8)}) {
        server.Free_Obs(stranger);
        EXPECT_EQ(stranger, nullptr);  // no longer the caller's either way
    }
    EXPECT_EQ(server.Records_Out(), 1u);
    EXPECT_EQ(other.Records_Out(), 1u);
    // The pool still hands out exactly its own records.
    EPO_DATA* second = server.Malloc_Obs();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, theirs);
    EXPECT_EQ(server.Malloc_Obs(), nullptr);
    server.Free_Obs(ours);
    server.Free_Obs(second);
    EPO_DATA* back = theirs;
    other.Free_Obs(back);
    EXPECT_EQ(server.Records_Out(), 0u);
    EXPECT_EQ(other.Records_Out(), 0u);
}

TEST(RecordPool, ResizedOnlyWhileNoRecordIsOut) {
    UTC_Server server("utc", 1);
    UTCT* held = server.Malloc_UTC();
    EXPECT_FALSE(server.Set_Pool_Size(3));
    EXPECT_EQ(server.Pool_Size(), 1u);
    server.Free_UTC(held);
    EXPECT_TRUE(server.Set_Pool_Size(3));
    EXPECT_EQ(server.Pool_Size(), 3u);
    UTCT* taken[3];
    for (UTCT*& r : taken) EXPECT_NE(r = server.Malloc_UTC(), nullptr);
    EXPECT_EQ(server.Malloc_UTC(), nullptr);
    for (UTCT*& r : taken) server.Free_UTC(r);
    EXPECT_TRUE(server.Set_Pool_Size(0));
    EXPECT_EQ(server.Malloc_UTC(), nullptr);
}

struct Probe_Case {
    const char* kind;
    std::function<std::unique_ptr<Object_Client>()> make;
    CL_Mesg probe;
};

const std::vector<Probe_Case>& Probe_Cases() {
    static const std::vector<Probe_Case> cases = {
        {"Obs", [] { return std::make_unique<Obs_Client>(); }, PROBE_OBS},
        {"Eph", [] { return std::make_unique<Eph_Client>(); }, PROBE_EPH},
        {"Pos", [] { return std::make_unique<Pos_Client>(); }, PROBE_POS},
        {"Alm", [] { return std::make_unique<Alm_Client>(); }, PROBE_ALM},
        {"UTC", [] { return std::make_unique<UTC_Client>(); }, PROBE_UTC},
        {"Voltage", [] { return std::make_unique<Voltage_Client>(); }, PROBE_VOLTAGE},
        {"Event", [] { return std::make_unique<Event_Client>(); }, PROBE_EVENT},
        {"IONO", [] { return std::make_unique<IONO_Client>(); }, PROBE_IONO},
        {"Glo_Eph", [] { return std::make_unique<Glo_Eph_Client>(); }, PROBE_GLO_EPH},
        {"Met", [] { return std::make_unique<Met_Client>(); }, PROBE_MET},
        {"WAAS", [] { return std::make_unique<WAAS_Client>(); }, PROBE_WAAS},
    };
    return cases;
}

class Probe : public ::testing::TestWithParam<size_t> {};

TEST_P(Probe, EachClientAnswersOnlyTheProbeOfItsKind) {
    const Probe_Case& c = Probe_Cases()[GetParam()];
    const auto client = c.make();
    Obs_Server server("any server");
    for (const Probe_Case& other : Probe_Cases())
        EXPECT_EQ(client->Send(server, other.probe), other.probe == c.probe)
            << c.kind << " client asked with the probe of " << other.kind;
    EXPECT_FALSE(client->Send(server, CL_DATA));
    EXPECT_FALSE(client->Send(server, CL_RESET));
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Probe, ::testing::Range<size_t>(0, 11), [](const auto& test) {
    return std::string(Probe_Cases()[test.param].kind);
});

}  // namespace

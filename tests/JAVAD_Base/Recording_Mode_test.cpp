// The recording mode beside the exact variant: framing without line feeds, the quarter dB-Hz
// signal-to-noise records, the longer records of today's firmware, index entries of other
// systems, the placing of weeks counted modulo 1024, and the exact epochs that nobody takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Greis_Rig.h"
#include "Navigation_Bodies.h"
#include "signals/Signal_Epoch_Server.h"
#include "sim/Receiver_Simulator.h"

using namespace greis_test;

namespace {

GreisBody Elements(size_t bytes, uint8_t value = 0) {
    GreisBody b;
    for (size_t i = 0; i < bytes; ++i) b.u8(value);
    return b;
}

// Three epochs of a GPS and GLONASS receiver with the record set of today's firmware, with or
// without a line feed before each record; the last one may lack a code or phase record.
GreisWriter Current_Epochs(bool line_feeds, int epochs = 3, const std::string& lost_in_last = {}) {
    GreisWriter w;
    const Greis_Record_Options options{.leading_line_feed = line_feeds};
    for (int n = 0; n < epochs; ++n) {
        const uint32_t ms = 3600000u + 1000u * static_cast<uint32_t>(n);
        w.Record("RD", Date_Body(2015, 7, 23), options).Record("~~", Ms_Body(ms), options);
        w.Record("SI", GreisBody().u8(3).u8(7).u8(40), options);
        w.Record("NN", GreisBody().u8(3), options);
        for (const char* id : {"rc", "r1", "r2", "pc", "p1", "p2"})
            if (n + 1 < epochs || id != lost_in_last) w.Record(id, Elements(12, 1), options);
        w.Record("CE", GreisBody().u8(172).u8(160).u8(181), options);
        w.Record("TC", Elements(6, 9), options);
        w.Record("::", Ms_Body(ms), options);
    }
    return w;
}

struct Recording_Rig : Greis_Rig {
    Recording_Rig() { decoder.Set_Recording_Mode(true); }
};

using Signal_Epoch_Client =
    Recording_Client<signals::Signal_Obs_Client, signals::Signal_Obs_Server,
                     signals::Observation_Epoch, &signals::Signal_Obs_Server::Get_Signal_Obs,
                     &signals::Signal_Obs_Server::Free_Signal_Obs>;

}  // namespace

TEST(Recording_Mode, IsOffUnlessAsked) {
    Greis_Rig rig;
    EXPECT_FALSE(rig.decoder.Recording_Mode());
    rig.Feed(Current_Epochs(true));
    // The exact variant knows no "CE": every epoch lacks its C/A signal-to-noise ratio.
    EXPECT_EQ(rig.Epochs(), 0u);
    EXPECT_EQ(rig.reports.Count_Message(2008), 3u) << rig.reports.Dump();
}

TEST(Recording_Mode, FramesRecordsWithAndWithoutLineFeedsAlikeWhateverTheChunks) {
    Recording_Rig with;
    with.Feed(Current_Epochs(true));
    ASSERT_EQ(with.Epochs(), 3u) << with.reports.Dump();
    EXPECT_EQ(with.reports.Count(), 0u) << with.reports.Dump();
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{7}}) {
        Recording_Rig without;
        without.Feed(Current_Epochs(false), chunk);
        EXPECT_EQ(without.Epoch_Times(), with.Epoch_Times()) << chunk;
        EXPECT_EQ(without.reports.Count(), 0u) << without.reports.Dump();
        EXPECT_EQ(without.decoder.Bytes_Skipped(), 0u);
        EXPECT_EQ(without.decoder.Framed_Records().at("CE"), 3u);
    }
}

TEST(Recording_Mode, CountsTheBytesBetweenRecordsButNotLineEnds) {
    Recording_Rig rig;
    GreisWriter w;
    w.Raw("\r\n\r\n");
    w.Raw("junk!");
    w.Record("RD", Date_Body(2015, 7, 23), {.leading_line_feed = false});
    w.Raw("\n\nXY");
    w.Record("RD", Date_Body(2015, 7, 24));
    rig.Feed(w);
    EXPECT_EQ(rig.decoder.Bytes_Skipped(), 7u);
    EXPECT_DOUBLE_EQ(rig.decoder.day_start, Midnight(2015, 7, 24));
    EXPECT_EQ(rig.decoder.Framed_Records().at("RD"), 2u);
}

TEST(Recording_Mode, AFailedRecordCostsOnlyItselfTheSearchGoesOnFromItsNextByte) {
    Recording_Rig rig;
    GreisWriter w;
    const Greis_Record_Options no_line_feed{.leading_line_feed = false};
    w.Record("RD", Date_Body(2015, 7, 23), no_line_feed);
    // A damaged length claims the next records; they are found all the same.
    std::string damaged = GreisWriter().Record("SI", GreisBody().u8(3), no_line_feed).String();
    damaged[2] = 'F';
    w.Raw(damaged);
    w.Record("~~", Ms_Body(3600000), no_line_feed);
    w.Record("RD", Date_Body(2015, 7, 24), {.corrupt_checksum = true, .leading_line_feed = false});
    for (int n = 0; n < 800; ++n) w.Record("~~", Ms_Body(3601000), no_line_feed);
    rig.Feed(w);
    EXPECT_EQ(rig.reports.Count_Message(2006), 2u) << rig.reports.Dump();
    EXPECT_DOUBLE_EQ(rig.decoder.day_start, Midnight(2015, 7, 23));
    EXPECT_DOUBLE_EQ(rig.decoder.receiver_time, Midnight(2015, 7, 23) + 3601.0);
    EXPECT_EQ(rig.decoder.Framed_Records().at("~~"), 801u);
    // The bytes of the two failed records: header and body of each.
    EXPECT_EQ(rig.decoder.Bytes_Skipped(), (5u + 2u) + (5u + 8u));
}

TEST(Recording_Mode, SkipsARecordWithoutRowWholeWhenItsChecksumHolds) {
    Recording_Rig rig;
    // A body that holds a valid date record, which is not framed inside it.
    const std::string inside = GreisWriter().Record("RD", Date_Body(2015, 7, 24)).String();
    GreisWriter w;
    w.Record("XY", GreisBody().text(inside), {.leading_line_feed = false});
    w.Record("RD", Date_Body(2015, 7, 23), {.leading_line_feed = false});
    rig.Feed(w);
    EXPECT_DOUBLE_EQ(rig.decoder.day_start, Midnight(2015, 7, 23));
    EXPECT_EQ(rig.decoder.Framed_Records().at("XY"), 1u);
    EXPECT_EQ(rig.decoder.Framed_Records().at("RD"), 1u);
    EXPECT_EQ(rig.decoder.Bytes_Skipped(), 0u);
}

TEST(Recording_Mode, QuarterDbHzRecordsFillTheSignalToNoiseFields) {
    Recording_Rig rig;
    GreisWriter w = Current_Epochs(true, 1);
    rig.Feed(w);
    ASSERT_EQ(rig.Epochs(), 1u) << rig.reports.Dump();
    const EPO_DATA& epoch = rig.clients.obs.records[0];
    // Entries 3, 7, 40: GPS slots 0 and 1, then the GLONASS slot.
    const float expected[] = {43.0f, 40.0f, 45.25f};
    for (int s = 0; s < 3; ++s)
        for (ObsDataTypes type : {OBS_SNR_CA, OBS_SNR_L1, OBS_SNR_L2})
            EXPECT_FLOAT_EQ(epoch.ReadFloatObs(type, s), expected[s]) << s << " " << type;

    // "2E" overwrites the L2 value, "1E" is taken as "E1" is: accepted, the C/A value stands.
    Recording_Rig l2;
    GreisWriter more;
    more.Record("RD", Date_Body(2015, 7, 23)).Record("~~", Ms_Body(3600000));
    more.Record("SI", GreisBody().u8(3));
    more.Record("CE", GreisBody().u8(172)).Record("1E", GreisBody().u8(100));
    more.Record("2E", GreisBody().u8(141)).Record("2E", GreisBody().u8(141));
    l2.Feed(more);
    EXPECT_FLOAT_EQ(l2.decoder.open_epoch == nullptr ? -1.0f : 0.0f, -1.0f)
        << "a second \"2E\" is a repeat";
    EXPECT_EQ(
        l2.reports.With_Format("Receiving \"%s\"-Record twice for this epoch, epoch not valid!")
            .size(),
        1u);
}

TEST(Recording_Mode, LongerRecordsAreReadByTheirKnownFieldsShorterOnesStillRefused) {
    Fixed_Clock clock{Midnight(2015, 7, 23) + 43200.0};
    struct Longer {
        const char* id;
        GreisBody body;
    };
    const Longer longer[] = {
        {"NE", Ne_Body(Ne_Fields{}).zeros(8)},
        {"PV", Pv_Body(1e6, 2e6, 3e6, 1).zeros(2)},
        {"DP", Elements(13 + 4)},
    };
    for (bool recording : {false, true}) {
        Greis_Rig rig;
        rig.decoder.Set_Recording_Mode(recording);
        GreisWriter w;
        w.Record("RD", Date_Body(2015, 7, 23)).Record("~~", Ms_Body(43200000));
        w.Record("UO", Uo_Body(Uo_Fields{}));
        for (const Longer& record : longer) w.Record(record.id, record.body);
        rig.Feed(w);
        EXPECT_EQ(rig.clients.glo_eph.records.size(), recording ? 1u : 0u);
        EXPECT_EQ(rig.clients.pos.records.size(), recording ? 1u : 0u);
        EXPECT_EQ(rig.reports.Count_Message(2004), recording ? 0u : 2u) << rig.reports.Dump();
        EXPECT_EQ(rig.reports.Count_Message(2003), recording ? 0u : 1u) << rig.reports.Dump();
    }
    Recording_Rig rig;
    GreisWriter shorter;
    shorter.Record("RD", Date_Body(2015, 7, 23)).Record("~~", Ms_Body(43200000));
    shorter.Record("NE", GreisBody().zeros(60));
    rig.Feed(shorter);
    EXPECT_EQ(rig.reports.Count_Message(2007), 1u) << rig.reports.Dump();
    EXPECT_TRUE(rig.clients.glo_eph.records.empty());
}

TEST(Recording_Mode, IndexEntriesOfOtherSystemsGetNoSlotAndLeaveGlonassItsSlots) {
    for (bool recording : {false, true}) {
        Greis_Rig rig;
        rig.decoder.Set_Recording_Mode(recording);
        GreisWriter w;
        w.Record("RD", Date_Body(2015, 7, 23)).Record("~~", Ms_Body(3600000));
        w.Record("SI", GreisBody().u8(5).u8(40).u8(120).u8(12).u8(200));
        w.Record("NN", GreisBody().u8(3));
        rig.Feed(w);
        EXPECT_EQ(rig.reports.Count_Message(2009), recording ? 0u : 1u) << rig.reports.Dump();
        EXPECT_EQ(rig.decoder.glonass_count, recording ? 1u : 0u);
        const int expected[] = {0, recording ? 2 : -1, -1, 1, -1};
        for (int e = 0; e < 5; ++e) EXPECT_EQ(rig.decoder.entry_slot[e], expected[e]) << e;
    }
}

TEST(Recording_Mode, PlacesShortWeeksByTheFirstDateElseInTheWeeksEndingToday) {
    // The receiver's 2015 ephemeris (week 830 modulo 1024) decoded in 2026.
    const GreisBody ephemeris = Ge_Body(Ge_Fields{});
    {
        Fixed_Clock clock{Midnight(2026, 12, 23)};
        Recording_Rig rig;
        GreisWriter w;
        w.Record("RD", Date_Body(2015, 7, 23)).Record("GE", ephemeris);
        rig.Feed(w);
        EXPECT_EQ(rig.decoder.Week_Placement(), JAVAD_Base::Week_Reference::First_Date);
        EXPECT_EQ(rig.decoder.Week_Placement_Week(), 1854u);
        ASSERT_EQ(rig.clients.eph.records.size(), 1u);
        EXPECT_EQ(rig.clients.eph.records[0].week, 1854);
    }
    {
        Fixed_Clock clock{Midnight(2026, 12, 23)};
        Recording_Rig rig;
        GreisWriter w;
        w.Record("GE", ephemeris);
        rig.Feed(w);
        EXPECT_EQ(rig.decoder.Week_Placement(), JAVAD_Base::Week_Reference::Ending_Today);
        ASSERT_EQ(rig.clients.eph.records.size(), 1u);
        EXPECT_EQ(rig.clients.eph.records[0].week, 1854);
        // The exact variant's window, 255 weeks back and 768 ahead, puts it in 2035.
        Greis_Rig exact;
        exact.Feed(w);
        EXPECT_EQ(exact.clients.eph.records.at(0).week, 1854 + 1024);
    }
    {
        // A week placed before (a reference time) is kept.
        Fixed_Clock clock{Midnight(2026, 12, 23)};
        Recording_Rig rig;
        rig.decoder.Set_Week_State(1800);
        GreisWriter w;
        w.Record("RD", Date_Body(2035, 7, 23)).Record("GE", ephemeris);
        rig.Feed(w);
        EXPECT_EQ(rig.decoder.Week_Placement(), JAVAD_Base::Week_Reference::None);
        EXPECT_EQ(rig.clients.eph.records.at(0).week, 1854);
    }
}

// Two receivers of different eras decoded in one process, their records taking turns: each
// places its short weeks by its own first date, whichever decoder resolved a week last.
TEST(Recording_Mode, EachDecoderPlacesItsWeeksByItsOwnDate) {
    Fixed_Clock clock{Midnight(2026, 12, 23)};
    Recording_Rig old_receiver;
    Recording_Rig new_receiver;
    const auto records_of = [](int year, int16_t short_week) {
        Ge_Fields ge;
        ge.week = short_week;
        Ga_Fields ga;
        ga.week = short_week;
        GreisWriter w;
        w.Record("RD", Date_Body(year, 7, 23)).Record("GE", Ge_Body(ge)).Record("GA", Ga_Body(ga));
        return w;
    };
    // GPS week 1854 (830 modulo 1024) in 2015, 2898 (850) in 2035; near the other receiver's
    // week each would be 1024 weeks off.
    for (int round = 0; round < 2; ++round) {
        old_receiver.Feed(records_of(2015, 830));
        new_receiver.Feed(records_of(2035, 850));
    }
    for (const auto& [rig, week] :
         {std::pair{&old_receiver, 1854}, std::pair{&new_receiver, 2898}}) {
        ASSERT_EQ(rig->clients.eph.records.size(), 2u);
        ASSERT_EQ(rig->clients.alm.records.size(), 2u);
        for (const KeplerData& e : rig->clients.eph.records) EXPECT_EQ(e.week, week);
        for (const almanac& a : rig->clients.alm.records) EXPECT_EQ(a.week, week);
        EXPECT_EQ(rig->decoder.Week_Placement(), JAVAD_Base::Week_Reference::First_Date);
        EXPECT_EQ(rig->decoder.Week_Placement_Week(), static_cast<unsigned long>(week));
        EXPECT_EQ(rig->decoder.Week_State(), static_cast<unsigned long>(week));
    }
}

// Today's receivers count the almanac's day within the four years that begin with a leap year;
// recordings with the exact variants' record set count it within the year. Both give the same
// almanac on the day of receipt (23 July 2015: day 204 of the year, day 1300 of the four years).
TEST(Recording_Mode, ReadsTheGlonassAlmanacDayWithinFourYearsOrWithinTheYear) {
    for (const int16_t day : {int16_t{1300}, int16_t{204}}) {
        Navigation_Rig g;
        g.rig.decoder.Set_Recording_Mode(true);
        Na_Fields f;
        f.day_number = day;
        ASSERT_TRUE(g.Handle("NA", Na_Body(f)));
        ASSERT_EQ(g.rig.clients.alm.records.size(), 1u) << day << g.rig.reports.Dump();
        EXPECT_EQ(g.rig.clients.alm.records[0].week, 1854) << day;
    }
    // A day of the four years that is no day of a year is not taken as one.
    Navigation_Rig g;
    g.rig.decoder.Set_Recording_Mode(true);
    Na_Fields f;
    f.day_number = 900;  // 18 June 2014: more than 52 weeks before the receipt
    ASSERT_TRUE(g.Handle("NA", Na_Body(f)));
    EXPECT_TRUE(g.rig.clients.alm.records.empty());
}

// The navigation records of Galileo, QZSS and SBAS that real recordings carry have no layout a
// public document confirms: they are framed, counted by identifier as records this decoder
// skips, and cost the epochs around them nothing.
TEST(Recording_Mode, OtherSystemsNavigationRecordsAreCountedAsSkippedAndCostNothing) {
    const char* const unconfirmed[] = {"EN", "QE", "WE", "EA", "EU", "QA", "QU"};
    Recording_Rig rig;
    GreisWriter w;
    w.Record("RD", Date_Body(2015, 7, 23));
    for (const char* id : unconfirmed) w.Record(id, Elements(60, 0x3A));
    std::vector<uint8_t> bytes = w.Bytes();
    const std::vector<uint8_t> epochs = Current_Epochs(true).Bytes();
    bytes.insert(bytes.end(), epochs.begin(), epochs.end());
    rig.Feed(bytes);
    EXPECT_EQ(rig.Epochs(), 3u) << rig.reports.Dump();
    EXPECT_EQ(rig.reports.Count(), 0u) << rig.reports.Dump();
    for (const char* id : unconfirmed) {
        EXPECT_EQ(rig.decoder.Framed_Records().at(id), 1u) << id;
        EXPECT_FALSE(rig.decoder.Decodes_Record(id)) << id;
    }
}

// A host that takes the epochs of every signal alone: the exact epochs, which nobody takes, are
// given back undelivered, and their times still become the decoder's.
TEST(Recording_Mode, ExactEpochsNobodyTakesAreGivenBackWithTheirTimesPassed) {
    Recording_Rig rig;
    Signal_Epoch_Client signal_epochs;
    ASSERT_TRUE(rig.decoder.Connect(&signal_epochs));
    Obs_Server& exact_epochs = rig.decoder;
    exact_epochs.Object_Server::Disconnect();
    rig.Feed(Current_Epochs(true));
    rig.End();
    EXPECT_EQ(rig.Epochs(), 0u);
    ASSERT_EQ(signal_epochs.records.size(), 3u) << rig.reports.Dump();
    EXPECT_EQ(rig.decoder.Records_In_Use(), 0u);
    EXPECT_NEAR(static_cast<double>(rig.decoder.Get_rtime()),
                signal_epochs.records.back().time.secondsSinceGPS(), 0.0005);
    EXPECT_EQ(rig.reports.Count(), 0u) << rig.reports.Dump();
}

namespace {

// Every observation value and epoch value of two exact epochs, by slot and type.
void Expect_Same_Epoch(const EPO_DATA& a, const EPO_DATA& b) {
    ASSERT_EQ(a.ReadGPSTime().secondsSinceGPS(), b.ReadGPSTime().secondsSinceGPS());
    ASSERT_EQ(a.ReadUint8Epo(EPO_SAT_COUNT), b.ReadUint8Epo(EPO_SAT_COUNT));
    for (int sat = 0; sat < EPO_DATA::MAX_SATS; ++sat)
        for (int type = 0; type < EPO_DATA::OBS_TYPES; ++type) {
            ASSERT_EQ(a.Holds(type, sat), b.Holds(type, sat)) << "slot " << sat << " type " << type;
            EXPECT_EQ(a.ReadDoubleObs(type, sat), b.ReadDoubleObs(type, sat))
                << "slot " << sat << " type " << type;
        }
}

}  // namespace

TEST(Recording_Mode, AnExactEpochTakenAfterTheSignalEpochsAloneWereDecodedComesWhole) {
    // Integer phases across clock jumps: their turns go on being counted while nobody takes
    // the exact epochs, and the signal epochs carry them.
    sim::Sim_Config config;
    config.faults.clock_jump = 0.2;
    sim::Receiver_Simulator simulator(config);
    std::string stream;
    for (int i = 0; i < 20; ++i) simulator.Next_Epoch(stream);
    const size_t half = stream.size();
    for (int i = 0; i < 20; ++i) simulator.Next_Epoch(stream);
    const auto bytes = [&](size_t from, size_t to) {
        return std::vector<uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(from),
                                    stream.begin() + static_cast<std::ptrdiff_t>(to));
    };

    // Both kinds of epoch taken all along.
    Recording_Rig both;
    Signal_Epoch_Client all_signal_epochs;
    ASSERT_TRUE(both.decoder.Connect(&all_signal_epochs));
    both.Feed(bytes(0, half));
    const size_t exact_before = both.Epochs();
    both.Feed(bytes(half, stream.size()));
    both.End();
    ASSERT_EQ(exact_before, 20u) << both.reports.Dump();

    // The exact epochs' client comes between two epochs, or while one is open: that one was
    // decoded for the signal epochs alone and is not delivered.
    struct Case {
        size_t into_second_half;
        size_t epochs_missed;
    };
    for (const Case c : {Case{0, 0}, Case{100, 1}}) {
        SCOPED_TRACE(c.into_second_half);
        Recording_Rig late;
        Signal_Epoch_Client signal_epochs;
        ASSERT_TRUE(late.decoder.Connect(&signal_epochs));
        Obs_Server& exact_epochs = late.decoder;
        exact_epochs.Object_Server::Disconnect();
        late.Feed(bytes(0, half + c.into_second_half));
        EXPECT_EQ(late.Epochs(), 0u);
        ASSERT_TRUE(late.decoder.Connect(&late.clients.obs));
        late.Feed(bytes(half + c.into_second_half, stream.size()));
        late.End();

        // Each epoch the client gets has every value it would have had all along.
        const size_t first = exact_before + c.epochs_missed;
        ASSERT_EQ(late.Epochs(), both.Epochs() - first) << late.reports.Dump();
        for (size_t e = 0; e < late.Epochs(); ++e)
            Expect_Same_Epoch(late.clients.obs.records[e], both.clients.obs.records[first + e]);
        // The signal epochs are the same either way.
        ASSERT_EQ(signal_epochs.records.size(), all_signal_epochs.records.size());
        for (size_t e = 0; e < signal_epochs.records.size(); ++e) {
            const auto& a = signal_epochs.records[e];
            const auto& b = all_signal_epochs.records[e];
            ASSERT_EQ(a.time.secondsSinceGPS(), b.time.secondsSinceGPS());
            ASSERT_EQ(a.signals.size(), b.signals.size());
            for (size_t i = 0; i < a.signals.size(); ++i) {
                EXPECT_EQ(a.signals[i].present, b.signals[i].present);
                EXPECT_EQ(a.signals[i].code, b.signals[i].code);
                EXPECT_EQ(a.signals[i].phase, b.signals[i].phase);
                EXPECT_EQ(a.signals[i].doppler, b.signals[i].doppler);
                EXPECT_EQ(a.signals[i].snr, b.signals[i].snr);
            }
        }
        EXPECT_EQ(late.reports.Dump(), both.reports.Dump());
        EXPECT_EQ(late.decoder.Records_In_Use(), 0u);
    }
}

// A host that takes the signal epochs alone hears nothing of what only the exact epochs lack:
// more satellites than they hold and the exact set's records today's firmware does not send.
// A record the stream did carry and one epoch lacks is still reported; with a client of the
// exact epochs every report stays.
TEST(Recording_Mode, AnExactEpochNobodyTakesIsReportedOnlyForRecordsTheStreamCarries) {
    sim::Sim_Config config;
    config.record_set = sim::Record_Set::Every_Signal;
    sim::Receiver_Simulator simulator(config);
    std::string stream;
    for (int i = 0; i < 3; ++i) simulator.Next_Epoch(stream);
    const std::vector<uint8_t> every_signal(stream.begin(), stream.end());

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool exact_client;
        size_t signal_epochs;
        size_t incomplete_reports;
    };
    for (const Case& c :
         {Case{"every signal, signal epochs alone", every_signal, false, 3, 0},
          Case{"every signal, exact epochs too", every_signal, true, 3, 3},
          Case{"a dropped record", Current_Epochs(true, 3, "r2").Bytes(), false, 3, 1}}) {
        SCOPED_TRACE(c.name);
        Recording_Rig rig;
        Signal_Epoch_Client signal_epochs;
        ASSERT_TRUE(rig.decoder.Connect(&signal_epochs));
        if (!c.exact_client) {
            Obs_Server& exact_epochs = rig.decoder;
            exact_epochs.Object_Server::Disconnect();
        }
        rig.Feed(c.bytes);
        rig.End();
        EXPECT_EQ(signal_epochs.records.size(), c.signal_epochs) << rig.reports.Dump();
        EXPECT_EQ(rig.reports.Count_Message(2008), c.incomplete_reports) << rig.reports.Dump();
        // The satellites beyond the exact epoch's room, and the index it then could not take.
        const size_t index_reports = c.exact_client && c.bytes == every_signal ? 3u : 0u;
        EXPECT_EQ(
            rig.reports.With_Format("%u satellites in \"%s\", at most %d can be decoded").size(),
            index_reports)
            << rig.reports.Dump();
        EXPECT_EQ(rig.reports.Count_Message(2007), index_reports) << rig.reports.Dump();
        EXPECT_EQ(rig.decoder.Records_In_Use(), 0u);
    }
}

// The summary's mark of records skipped: the signal records that have no row of their own are
// decoded into the epochs of every signal, the lock flags are not.
TEST(Recording_Mode, DecodesTheSignalRecordsWithoutARowOfTheirOwn) {
    struct Case {
        const char* id;
        bool exact;
        bool recording;
    };
    for (const Case c : {Case{"rc", true, true}, Case{"lp", false, true}, Case{"c3", false, true},
                         Case{"3E", false, true}, Case{"Rl", false, true}, Case{"FC", false, false},
                         Case{"EN", false, false}}) {
        Greis_Rig exact;
        Recording_Rig recording;
        EXPECT_EQ(exact.decoder.Decodes_Record(c.id), c.exact) << c.id;
        EXPECT_EQ(recording.decoder.Decodes_Record(c.id), c.recording) << c.id;
    }
}

// Decoding speed of the GREIS decoder: a synthetic 1 Hz stream of the JAVAD variant's record
// set with 20 satellites, decoded from memory with light clients that give every record back
// at once. A second benchmark decodes a recording named by GREIS_BENCH_RECORDING the same way,
// so that the command-line decoder can be compared with the library on the same bytes. The
// synthetic stream is also decoded in recording mode, the command-line decoder's default for
// recordings, beside the exact variant, and so is a simulated stream of today's firmware
// with every system and signal; the recording of GREIS_BENCH_RECORDING is decoded both ways
// too. In recording mode a client of the epochs of every signal takes them and none takes the
// exact set's, as in the host program; one benchmark takes both, as greis-decode does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "JAVAD_Base/JAVAD.h"
#include "kernel/Memory_Byte_Server.h"
#include "kernel/Report.h"
#include "kernel/Servers.h"
#include "signals/Signal_Epoch_Server.h"
#include "sim/GreisWriter.h"
#include "sim/Receiver_Simulator.h"

namespace {

constexpr int GPS_SATS = 14;
constexpr int GLONASS_SATS = 6;
constexpr int SATS = GPS_SATS + GLONASS_SATS;
constexpr size_t STREAM_BYTES = 12u << 20;

// Counts and gives back what it is sent; copies nothing.
template <class Client_Base, class Server, class Record, Record* (Server::*Get)(),
          void (Server::*Free)(Record*&)>
class Light_Client : public Client_Base {
  public:
    Light_Client() : Client_Server(Client_Base::Name), Client_Base(Client_Base::Name) {}
    bool Send(Object_Server& server, CL_Mesg code) override {
        if (code == CL_DATA) {
            auto& typed = static_cast<Server&>(server);
            if (Record* record = (typed.*Get)()) {
                ++received;
                (typed.*Free)(record);
            }
            return true;
        }
        return Client_Base::Send(server, code);
    }
    size_t received = 0;
};

using Obs_Counter =
    Light_Client<Obs_Client, Obs_Server, EPO_DATA, &Obs_Server::Get_Obs, &Obs_Server::Free_Obs>;
using Pos_Counter =
    Light_Client<Pos_Client, Pos_Server, Position, &Pos_Server::Get_Pos, &Pos_Server::Free_Pos>;
using Alm_Counter =
    Light_Client<Alm_Client, Alm_Server, almanac, &Alm_Server::Get_Alm, &Alm_Server::Free_Alm>;
using Eph_Counter =
    Light_Client<Eph_Client, Eph_Server, KeplerData, &Eph_Server::Get_Eph, &Eph_Server::Free_Eph>;
using Glo_Eph_Counter = Light_Client<Glo_Eph_Client, Glo_Eph_Server, GlonassEph,
                                     &Glo_Eph_Server::Get_Glo_Eph, &Glo_Eph_Server::Free_Glo_Eph>;
using Signal_Counter =
    Light_Client<signals::Signal_Obs_Client, signals::Signal_Obs_Server, signals::Observation_Epoch,
                 &signals::Signal_Obs_Server::Get_Signal_Obs,
                 &signals::Signal_Obs_Server::Free_Signal_Obs>;
using UTC_Counter =
    Light_Client<UTC_Client, UTC_Server, UTCT, &UTC_Server::Get_UTC, &UTC_Server::Free_UTC>;
using IONO_Counter =
    Light_Client<IONO_Client, IONO_Server, IONOT, &IONO_Server::Get_IONO, &IONO_Server::Free_IONO>;
using Event_Counter = Light_Client<Event_Client, Event_Server, Event_Data, &Event_Server::Get_Event,
                                   &Event_Server::Free_Event>;

GreisBody Per_Satellite(int bytes_each, uint32_t seed) {
    GreisBody body;
    for (int s = 0; s < SATS; ++s) {
        const uint32_t v = seed * 2654435761u + static_cast<uint32_t>(s) * 40503u;
        if (bytes_each == 1) body.u8(static_cast<uint8_t>(40 + s % 10));
        if (bytes_each == 2) body.u16(static_cast<uint16_t>(600 + s));
        if (bytes_each == 4) body.u32(0x01000000u + (v & 0x00FFFFFFu));
    }
    return body;
}

// One epoch of the JAVAD variant's output at 1 Hz on 2015-07-23.
void Add_Epoch(GreisWriter& w, uint32_t second) {
    const uint32_t ms = (3600u + second) % 86400u * 1000u;
    w.Record("~~", GreisBody().u32(ms));
    w.Record("RD", GreisBody().u16(2015).u8(7).u8(23).u8(0).zeros(2));
    GreisBody index;
    for (int s = 1; s <= GPS_SATS; ++s) index.u8(static_cast<uint8_t>(s));
    for (int s = 0; s < GLONASS_SATS; ++s) index.u8(static_cast<uint8_t>(45 + s));
    w.Record("SI", index);
    GreisBody numbers;
    for (int s = 1; s <= GLONASS_SATS; ++s) numbers.u8(static_cast<uint8_t>(s));
    w.Record("NN", numbers);
    for (const char* id : {"rc", "r1", "r2", "pc", "p1", "p2", "DC", "D1", "D2"})
        w.Record(id, Per_Satellite(4, second));
    w.Record("EC", Per_Satellite(1, second)).Record("E2", Per_Satellite(1, second));
    w.Record("EL", Per_Satellite(1, second)).Record("AZ", Per_Satellite(1, second));
    w.Record("PO", GreisBody().f64(4e6).f64(7e5).f64(4.9e6).f32(1.0f).u8(1).zeros(28 - 8 * 3 - 4 -
                                                                                  1 + 1));
    w.Record("TC", Per_Satellite(2, second));
    w.Record("::", GreisBody().u32(ms));
}

struct Stream {
    std::vector<uint8_t> bytes;
    size_t epochs = 0;
};

const Stream& Synthetic_Stream() {
    static const Stream stream = [] {
        Stream s;
        GreisWriter w;
        while (w.Bytes().size() < STREAM_BYTES) Add_Epoch(w, static_cast<uint32_t>(s.epochs++));
        s.bytes = w.Bytes();
        return s;
    }();
    return stream;
}

enum class Mode {
    Exact,
    Recording,                    // the epochs of every signal taken, not the exact set's
    Recording_With_Exact_Epochs,  // both taken
};

// Decodes the stream once per iteration with a client of every record kind attached.
void Decode_Passes(benchmark::State& state, const Stream& stream, Mode mode = Mode::Exact) {
    const bool recording_mode = mode != Mode::Exact;
    // Reports are not part of what is measured.
    const kernel::Report_Sink previous = kernel::Set_Report_Sink({});
    size_t delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        JAVAD* decoder = JAVAD::Construct();
        if (!decoder) {
            state.SkipWithError("no memory for a decoder");
            break;
        }
        decoder->Set_Recording_Mode(recording_mode);
        Obs_Counter obs;
        Pos_Counter pos;
        Alm_Counter alm;
        Eph_Counter eph;
        Glo_Eph_Counter glo_eph;
        UTC_Counter utc;
        IONO_Counter iono;
        Event_Counter event;
        Signal_Counter signal_epochs;
        if (mode != Mode::Recording) decoder->Connect(&obs);
        for (Object_Client* client : std::initializer_list<Object_Client*>{
                 &pos, &alm, &eph, &glo_eph, &utc, &iono, &event, &signal_epochs})
            decoder->Connect(client);
        Memory_Byte_Server source;
        source.Connect(decoder);
        source.Load(stream.bytes.data(), stream.bytes.size());
        state.ResumeTiming();

        source.Run(4096);

        state.PauseTiming();
        delivered = recording_mode ? signal_epochs.received : obs.received;
        source.Disconnect();
        decoder->Disconnect();
        delete decoder;
        state.ResumeTiming();
    }
    kernel::Set_Report_Sink(previous);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.bytes.size()));
    state.counters["epochs/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * delivered), benchmark::Counter::kIsRate);
    state.counters["delivered"] = static_cast<double>(delivered);
    state.counters["stream_MB"] = static_cast<double>(stream.bytes.size()) / 1e6;
}

void BM_Decode_Javad_Stream(benchmark::State& state) {
    Decode_Passes(state, Synthetic_Stream());
}

void BM_Decode_Javad_Stream_Recording_Mode(benchmark::State& state) {
    Decode_Passes(state, Synthetic_Stream(), Mode::Recording);
}

void BM_Decode_Javad_Stream_Recording_Mode_With_Exact_Epochs(benchmark::State& state) {
    Decode_Passes(state, Synthetic_Stream(), Mode::Recording_With_Exact_Epochs);
}

// Today's firmware tracking every system and signal, as greis-sim --record-set every-signal
// writes it.
const Stream& Every_Signal_Stream() {
    static const Stream stream = [] {
        sim::Sim_Config config;
        config.seed = 1;
        config.record_set = sim::Record_Set::Every_Signal;
        sim::Receiver_Simulator simulator(config);
        std::string bytes;
        Stream s;
        while (bytes.size() < STREAM_BYTES) {
            simulator.Next_Epoch(bytes);
            ++s.epochs;
        }
        s.bytes.assign(bytes.begin(), bytes.end());
        return s;
    }();
    return stream;
}

void BM_Decode_Every_Signal_Stream(benchmark::State& state) {
    Decode_Passes(state, Every_Signal_Stream());
}

void BM_Decode_Every_Signal_Stream_Recording_Mode(benchmark::State& state) {
    Decode_Passes(state, Every_Signal_Stream(), Mode::Recording);
}

const Stream* Named_Recording(benchmark::State& state) {
    static const Stream stream = [] {
        Stream s;
        if (const char* path = std::getenv("GREIS_BENCH_RECORDING")) {
            std::ifstream in(path, std::ios::binary);
            s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return s;
    }();
    if (stream.bytes.empty()) {
        state.SkipWithError("GREIS_BENCH_RECORDING names no recording that could be read");
        return nullptr;
    }
    return &stream;
}

void BM_Decode_Recording(benchmark::State& state) {
    if (const Stream* stream = Named_Recording(state)) Decode_Passes(state, *stream);
}

void BM_Decode_Recording_Recording_Mode(benchmark::State& state) {
    if (const Stream* stream = Named_Recording(state))
        Decode_Passes(state, *stream, Mode::Recording);
}

}  // namespace

BENCHMARK(BM_Decode_Javad_Stream)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decode_Javad_Stream_Recording_Mode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decode_Javad_Stream_Recording_Mode_With_Exact_Epochs)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Decode_Every_Signal_Stream)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decode_Every_Signal_Stream_Recording_Mode)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Decode_Recording)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decode_Recording_Recording_Mode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();

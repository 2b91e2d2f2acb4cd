// Writes the fuzzer's seed inputs into a folder: typical records in both input modes and the
// real recording cut into pieces. Usage: make_seed_corpus OUT_DIR [RECORDING]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz_Decoder.h"
#include "JAVAD_Base/JAVAD.h"
#include "sim/GreisWriter.h"

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> With_Header(uint8_t mode, uint8_t chunk, const std::vector<uint8_t>& rest) {
    std::vector<uint8_t> input = {mode, chunk};
    input.insert(input.end(), rest.begin(), rest.end());
    return input;
}

int Row_Of(const char* id) {
    const auto* row = JAVAD_Base::Find_Command(id);
    return row ? static_cast<int>(row - JAVAD_Base::Command_Table()) : 255;
}

void Add_Structured(std::vector<uint8_t>& input, const char* id, const GreisBody& body) {
    input.push_back(static_cast<uint8_t>(Row_Of(id)));
    input.push_back(static_cast<uint8_t>(body.size() & 0xFF));
    input.push_back(static_cast<uint8_t>(body.size() >> 8));
    input.insert(input.end(), body.data().begin(), body.data().end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [RECORDING]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    Fuzz_One(nullptr, 0);  // sorts the message table
    Fuzz_One(reinterpret_cast<const uint8_t*>("\0\0"), 2);

    // One epoch of the JAVAD record set, both as a stream and as structured records.
    std::vector<uint8_t> structured = {MODE_RECORDS, 0};
    GreisWriter w;
    auto add = [&](const char* id, const GreisBody& body) {
        w.Record(id, body);
        Add_Structured(structured, id, body);
    };
    for (uint32_t second = 0; second < 3; ++second) {
        add("~~", GreisBody().u32(3600000 + second * 1000));
        add("RD", GreisBody().u16(2015).u8(7).u8(23).u8(0).zeros(2));
        add("SI", GreisBody().u8(3).u8(7).u8(45));
        add("NN", GreisBody().u8(8));
        for (const char* id : {"rc", "r1", "r2", "pc", "p1", "p2", "DC", "D1", "D2"})
            add(id, GreisBody().u32(0x01000000 + second).u32(0x01000100).u32(0x01000200));
        add("EC", GreisBody().u8(44).u8(38).u8(29));
        add("E2", GreisBody().u8(20).u8(31).u8(14));
        add("TC", GreisBody().u16(100).u16(0).u16(2000));
        add("::", GreisBody().u32(3600000 + second * 1000));
    }
    add("==", GreisBody().text("_ANT,JAV_GRANT").u8(0));
    add("GT", GreisBody().u32(345600000).u16(830));
    Write(dir + "/epochs_raw", With_Header(MODE_RAW, 0, w.Bytes()));
    Write(dir + "/epochs_records", structured);

    // One input per row of the message table: a receiver time, a satellite index of three
    // GPS and one GLONASS satellites, then the row's record at its expected size (patterned
    // bytes), so that every handler is reached from the start.
    const auto* table = JAVAD_Base::Command_Table();
    for (int row = 0; row < JAVAD_Base::Command_Count(); ++row) {
        const auto& entry = table[row];
        std::vector<uint8_t> input = {MODE_RECORDS, static_cast<uint8_t>(row)};
        Add_Structured(input, "RD", GreisBody().u16(2015).u8(7).u8(23).u8(0).zeros(2));
        Add_Structured(input, "~~", GreisBody().u32(3600000));
        Add_Structured(input, "SI", GreisBody().u8(3).u8(7).u8(45).u8(50));
        Add_Structured(input, "NN", GreisBody().u8(8).u8(3));
        const uint32_t count = entry.per_satellite ? 4 : 1;
        GreisBody body;
        const size_t size = entry.fixed_size + entry.element_size * count;
        for (size_t i = 0; i < size; ++i) body.u8(static_cast<uint8_t>(i * 37 + 11));
        Add_Structured(input, entry.id, body);
        Add_Structured(input, "::", GreisBody().u32(3600000));
        Write(dir + "/row_" + std::to_string(row), input);
    }

    if (argc > 2) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::vector<uint8_t> recording{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
        constexpr size_t piece = 16384;
        for (size_t at = 0, n = 0; at < recording.size(); at += piece, ++n) {
            const size_t end = std::min(recording.size(), at + piece);
            Write(dir + "/recording_" + std::to_string(n),
                  With_Header(MODE_RAW, static_cast<uint8_t>(n),
                              {recording.begin() + static_cast<long>(at),
                               recording.begin() + static_cast<long>(end)}));
        }
    }
    return 0;
}

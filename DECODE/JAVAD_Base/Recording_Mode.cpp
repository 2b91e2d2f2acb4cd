// The recording mode: what today's receivers record with their usual settings. Their records
// may follow one another without a line feed, so a record is framed wherever a known
// identifier and three length digits stand, and its checksum decides; after a failure the
// search goes on from the next byte, so that nothing valid is skipped. Records without a row
// are skipped whole when their checksum holds, so that their bodies are not searched; when it
// does not, they are no record and nothing is reported.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "JAVAD_Base/Framing_Bytes.h"
#include "JAVAD_Base/JAVAD_Base.h"
#include "JAVAD_Base/Observable_Fields.h"
#include "JAVAD_Base/calc_checksum.h"
#include "kernel/EPO_DATA.h"
#include "kernel/mTime.h"

using namespace greis;

// clang-format off
const JAVAD_Base::command_entry JAVAD_Base::recording_rows[RECORDING_ROWS] = {
//   handler                                  id          E  F  P     flag     K  R     short name  long name
    {&JAVAD_Base::L1P_Energy_Potential,     {'1', 'E'}, 1, 0, true, 0x20000, 1, true, "L1P-SNR",   "L1P Signal-to-Noise Ratio (x4)"},
    {&JAVAD_Base::L2P_Energy_Potential_x4,  {'2', 'E'}, 1, 0, true, 0x40000, 1, true, "L2P-SNR",   "L2P Signal-to-Noise Ratio (x4)"},
    {&JAVAD_Base::CA_Energy_Potential_x4,   {'C', 'E'}, 1, 0, true, 0x10000, 1, true, "CA -SNR",   "C/A Signal-to-Noise Ratio (x4)"},
};
// clang-format on

namespace {

// Identifiers of the records that current firmware makes longer; their known fields keep
// their offsets and the new ones follow.
constexpr char LONGER_RECORDS[][2] = {{'N', 'E'}, {'N', 'A'}, {'P', 'V'}, {'D', 'P'}};

// Identifier characters of GREIS records, for records without a row.
bool Is_Identifier_Char(unsigned char c) {
    return c >= '0' && c <= '~';
}

bool Is_Line_End(unsigned char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

void JAVAD_Base::Set_Recording_Mode(bool on) {
    recording_mode = on;
    frame_state = SEEK_LINE_FEED;
    window_fill = 0;
}

const JAVAD_Base::command_entry* JAVAD_Base::Find_Row(const unsigned char* id) const {
    if ((id[0] | id[1]) & 0x80) return nullptr;
    const uint8_t row = row_of_identifier[id[0] * 128u + id[1]];
    if (row == 0) return nullptr;
    if (row < ROW_OF_RECORDING) return &command_tabelle[row - ROW_OF_TABLE];
    return recording_mode ? &recording_rows[row - ROW_OF_RECORDING] : nullptr;
}

bool JAVAD_Base::Decodes_Record(const char* id) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(id);
    if (Find_Row(bytes)) return true;
    return recording_mode && bytes[0] &&
           greis::Signal_Record_Of(bytes[0], bytes[1]).family != greis::Signal_Family::None;
}

void JAVAD_Base::Seek_Record_Header(Byte_Server& server) {
    for (;;) {
        // A header mostly follows a line end: the two are read at once, and the byte read past
        // a header that came without one is given back.
        const uint32_t wanted = window_fill == 0 ? HEADER_SIZE + 1 : HEADER_SIZE - window_fill;
        if (wanted > 0) window_fill += server.GetNBytes(header_window + window_fill, wanted);
        // The line ends between records start none: they are passed together, without a try
        // at each.
        uint32_t ends = 0;
        while (ends < window_fill && Is_Line_End(header_window[ends])) ++ends;
        if (window_fill - ends < HEADER_SIZE) {
            if (ends == 0) return;
            Drop_From_Window(ends);
            continue;
        }
        if (window_fill - ends > HEADER_SIZE) {
            server.UnGetByte(static_cast<char>(header_window[ends + HEADER_SIZE]));
            --window_fill;
        }
        // Tried where it stands: moved first, the header would wait for the bytes just read.
        if (Frame_Recording_Header(header_window + ends)) {
            window_fill = 0;
            return;
        }
        // No record starts here: the search goes on from the next byte.
        ++bytes_skipped;
        Drop_From_Window(ends + 1);
    }
}

void JAVAD_Base::Drop_From_Window(uint32_t n) {
    // A few bytes: moved one by one, as a call of memmove would cost more.
    window_fill -= n;
    for (uint32_t i = 0; i < window_fill; ++i) header_window[i] = header_window[i + n];
}

void JAVAD_Base::Skip_Cut_Header() {
    for (uint32_t i = 0; i < window_fill; ++i)
        if (!Is_Line_End(header_window[i])) ++bytes_skipped;
    window_fill = 0;
}

bool JAVAD_Base::Frame_Recording_Header(const unsigned char* header) {
    uint32_t length = 0;
    if (!Length_Digits(header + 2, length)) return false;
    const command_entry* row = Find_Row(header);
    if (!row) {
        unknown_record.id[0] = static_cast<char>(header[0]);
        unknown_record.id[1] = static_cast<char>(header[1]);
        row = &unknown_record;
    }
    if (row == &unknown_record &&
        (!Is_Identifier_Char(header[0]) || !Is_Identifier_Char(header[1]) || length == 0))
        return false;
    std::memcpy(record_header, header, HEADER_SIZE);
    act_data_struct = row;
    body_length = length;
    if (row != &unknown_record && !Recording_Header_Fits()) return false;
    frame_state = BODY;
    return true;
}

bool JAVAD_Base::Recording_Header_Fits() {
    const command_entry& row = *act_data_struct;
    // The known fields (one element of a repeated record) and more: read by those fields.
    if (Longer_Record_Fits(row, body_length)) {
        data_sets = 1;
        return true;
    }
    if (For_Signal_Epochs_Alone(row, body_length)) {
        unknown_record.id[0] = row.id[0];
        unknown_record.id[1] = row.id[1];
        act_data_struct = &unknown_record;
        return true;
    }
    return Header_Fits();
}

bool JAVAD_Base::For_Signal_Epochs_Alone(const command_entry& row, uint32_t length) {
    // A per-satellite record that the exact variants' epochs cannot hold (more satellites
    // than they take, or the longer elements of current firmware) is no fault of the record:
    // it goes to the signal epochs alone.
    if (!row.per_satellite || row.element_size == 0) return false;
    const uint32_t rest = length - size_of_checksum[row.checksum_kind] - row.fixed_size;
    const uint32_t sets = Element_Sets(rest, row.element_size);
    return rest != sets * row.element_size || sets > MAX_SATS;
}

bool JAVAD_Base::Longer_Record_Fits(const command_entry& row, uint32_t length) {
    const bool longer =
        std::any_of(std::begin(LONGER_RECORDS), std::end(LONGER_RECORDS),
                    [&](const char* id) { return id[0] == row.id[0] && id[1] == row.id[1]; });
    return longer &&
           length >= size_of_checksum[row.checksum_kind] + row.fixed_size + row.element_size;
}

uint32_t JAVAD_Base::Recording_Reply_End(Byte_Server& server, uint32_t length,
                                         uint32_t limit) const {
    // A record that starts in the claimed body is judged whole where its bytes are at hand: in
    // the body, and after it in the server (read and given back).
    std::array<unsigned char, 2 * BODY_SIZE + HEADER_SIZE> window;
    std::memcpy(window.data(), body, length);
    const uint32_t after = server.GetNBytes(window.data() + length, BODY_SIZE + HEADER_SIZE);
    Give_Back(server, window.data() + length, after);
    const uint32_t at_hand = length + after;
    for (uint32_t i = 0; i < limit; ++i)
        if (Record_Stands_At(window.data() + i, at_hand - i)) return i;
    return limit;
}

bool JAVAD_Base::Record_Stands_At(const unsigned char* header, uint32_t at_hand) const {
    uint32_t length = 0;
    if (at_hand < HEADER_SIZE || !Length_Digits(header + 2, length)) return false;
    // Only a known record that carries a checksum can show that it is one: another reply could
    // be the reply's own text, and two characters with three hexadecimal digits after them
    // (of a number in the text: "4027893.9") pass a checksum by chance once in 256.
    const command_entry* row = Find_Row(header);
    if (!row || row->checksum_kind == 0) return false;
    const uint32_t checksum_size = size_of_checksum[row->checksum_kind];
    if (length < checksum_size) return false;
    if (HEADER_SIZE + length <= at_hand) {
        unsigned received = 0;
        const unsigned computed =
            Record_Checksums(*row, length, header + HEADER_SIZE, length - checksum_size, received);
        return computed == received;
    }
    // The rest has not come yet: its length must fit its row.
    uint32_t sets = 0;
    return Longer_Record_Fits(*row, length) || For_Signal_Epochs_Alone(*row, length) ||
           Size_Refusal(*row, length, sets) == SIZE_FITS;
}

bool JAVAD_Base::Unknown_Record() {
    return true;
}

void JAVAD_Base::Resume_Search_After_Identifier() {
    ++bytes_skipped;
    std::memcpy(header_window, record_header + 1, HEADER_SIZE - 1);
    window_fill = HEADER_SIZE - 1;
}

void JAVAD_Base::Place_Weeks_By_Date() {
    if (!recording_mode || week_state.Last() != 0) return;
    week_reference_week = day_start / static_cast<uint32_t>(Gps_Time::SECONDS_PER_WEEK);
    week_reference = Week_Reference::First_Date;
    week_state.Set(week_reference_week);
}

void JAVAD_Base::Place_Short_Weeks() {
    if (!recording_mode || week_state.Last() != 0) return;
    // A recording is never from the future: the window of 1024 weeks around the state ends
    // today when the state lies 512 weeks back.
    const int today = mTime(INIT_NOW).get_GPSweek();
    week_reference_week = today > 0 ? static_cast<unsigned long>(today) : 0;
    week_reference = Week_Reference::Ending_Today;
    week_state.Set(week_reference_week > 512 ? week_reference_week - 512 : 1);
}

uint32_t JAVAD_Base::Other_System_Entries() const {
    const uint32_t count = std::min<uint32_t>(sat_count, MAX_SATS);
    return static_cast<uint32_t>(std::count_if(
        sat_index, sat_index + count, [](uint8_t index) { return index > LAST_GLONASS_INDEX; }));
}

int32_t JAVAD_Base::Day_Of_Receipt_Year(int32_t day_in_four_years, int32_t receipt_time) {
    constexpr int32_t DAYS_IN_FOUR_YEARS = 1461;
    constexpr long double SECONDS_PER_DAY = 86400.0L;
    const mTime receipt(static_cast<double>(receipt_time));
    const int year = receipt.get_year(0.001);
    const long double new_year = mTime(year, 1, 1, 0, 0, 0.0).get_roguetime();
    const long double leap_year = mTime(year - year % 4, 1, 1, 0, 0, 0.0).get_roguetime();
    int32_t day = day_in_four_years -
                  static_cast<int32_t>(std::lround((new_year - leap_year) / SECONDS_PER_DAY));
    // A day far ahead of the receipt belongs to the four years before.
    const auto receipt_day =
        static_cast<int32_t>((receipt.get_roguetime() - new_year) / SECONDS_PER_DAY) + 1;
    if (day - receipt_day > DAYS_IN_FOUR_YEARS / 2) day -= DAYS_IN_FOUR_YEARS;
    // Recordings made with the record set of the exact variants count the day within the year.
    // A value that can be such a day and lies nearer the receipt read so is read so: an almanac
    // is days old, never years, and both readings agree in the leap year itself.
    const bool day_of_year = day_in_four_years >= 1 && day_in_four_years <= 366;
    if (day_of_year && std::abs(day_in_four_years - receipt_day) < std::abs(day - receipt_day))
        return day_in_four_years;
    return day;
}

bool JAVAD_Base::Connect(Object_Client* client) {
    if (!client) return false;
    if (GPS_GLONASS_Decoder::Connect(client)) return true;
    bool connected = false;
    return Offer_Servers(*client, {{&signal_epochs.Server(), signals::PROBE_SIGNAL_OBS}},
                         connected) &&
           connected;
}

void JAVAD_Base::Disconnect() {
    GPS_GLONASS_Decoder::Disconnect();
    signal_epochs.Server().Disconnect();
}

void JAVAD_Base::Signal_Record(const command_entry& row, bool handled) {
    const auto first = static_cast<unsigned char>(row.id[0]);
    const auto second = static_cast<unsigned char>(row.id[1]);
    switch (first << 8 | second) {
        case '~' << 8 | '~':
            if (body_length >= 4) signal_epochs.Receiver_Time(Field_U32(body));
            return;
        case 'R' << 8 | 'D':
            if (handled) signal_epochs.Receiver_Date(day_start);
            return;
        case 'G' << 8 | 'T':
            if (handled) signal_epochs.Gps_Time_Record(Gps_Time(receiver_time));
            return;
        case ':' << 8 | ':':
        case '|' << 8 | '|':
            signal_epochs.Close();
            return;
        case 'p' << 8 | 'c':
        case 'p' << 8 | '1':
        case 'p' << 8 | '2':
            // Their handler hands each phase over with its turns counted.
            return;
        default:
            signal_epochs.Record(Signal_Record_Of(first, second), body, body_length);
    }
}

void JAVAD_Base::Finish_Recording_Epochs() {
    if (open_epoch) CheckForSend();
    signal_epochs.Close();
}

bool JAVAD_Base::Open_Undated_Epoch(double second_of_day) {
    CheckForSend();
    if (second_of_day > 86400.0) return false;
    time_of_day = second_of_day;
    receiver_time = second_of_day;
    Open_Epoch();
    epoch_awaits_date = open_epoch != nullptr;
    return true;
}

void JAVAD_Base::Date_Open_Epoch(double time) {
    epoch_awaits_date = false;
    if (!open_epoch) return;
    receiver_time = time;
    prev_day_start = day_start;
    const double second = std::fmod(time, Gps_Time::SECONDS_PER_WEEK);
    const auto week =
        static_cast<unsigned short>(static_cast<long long>(time / Gps_Time::SECONDS_PER_WEEK));
    open_epoch->StoreGPSTime(Gps_Time(week, second));
}

bool JAVAD_Base::Gps_Time_Of_Open_Epoch() {
    Place_Short_Weeks();
    const unsigned long week = week_state.Full_Week(Field_U16(body + 4));
    if (week < 900) return false;
    const double second = Field_U32(body) * 0.001;
    const double time = second + static_cast<double>(week) * Gps_Time::SECONDS_PER_WEEK;
    const bool same = std::fabs(open_epoch->ReadDoubleEpo(EPO_TIME) - time) < 0.0005;
    if (!epoch_awaits_date && !same) return false;
    if (epoch_awaits_date) {
        // The receiver's day, for the receiver times that follow without a date record.
        day_start = static_cast<uint32_t>(std::llround(time - time_of_day));
        epoch_awaits_date = false;
    }
    receiver_time = time;
    prev_day_start = day_start;
    open_epoch->StoreGPSTime(Gps_Time(static_cast<unsigned short>(week), second));
    return true;
}

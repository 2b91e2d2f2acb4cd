// The framing of the GREIS stream: a line feed, two identifier characters, three hexadecimal
// length digits, then the body with its checksum. The byte server asks what the decoder needs
// next (code 70) and says when it can be read (code 80); the state below says which part of a
// record comes next, so nothing depends on how the bytes were chunked on their way in.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "JAVAD_Base/Framing_Bytes.h"
#include "JAVAD_Base/JAVAD_Base.h"
#include "JAVAD_Base/calc_checksum.h"
#include "kernel/CST.h"

using namespace greis;

int JAVAD_Base::command_tabelle_compare(const void* a, const void* b) {
    const auto* x = static_cast<const command_entry*>(a);
    const auto* y = static_cast<const command_entry*>(b);
    for (int i = 0; i < 2; ++i) {
        const auto cx = static_cast<unsigned char>(x->id[i]);
        const auto cy = static_cast<unsigned char>(y->id[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
}

void JAVAD_Base::command_tabelle_init() {
    // Decoders may be constructed on several threads at once; the table is sorted exactly
    // once and read-only afterwards.
    static std::once_flag sorted;
    std::call_once(sorted, [] {
        if (command_tabelle_size > 0) return;
        int count = 0;
        while (command_tabelle[count].long_name != nullptr) ++count;
        std::qsort(command_tabelle, static_cast<size_t>(count), sizeof command_tabelle[0],
                   command_tabelle_compare);
        command_tabelle_size = count;
        Index_Identifiers();
    });
}

void JAVAD_Base::Index_Identifiers() {
    static_assert(TABLE_ROWS < ROW_OF_RECORDING - ROW_OF_TABLE);
    auto place = [](const char* id) -> uint8_t& {
        return row_of_identifier[(static_cast<unsigned char>(id[0]) & 0x7F) * 128u +
                                 (static_cast<unsigned char>(id[1]) & 0x7F)];
    };
    for (int i = 0; i < command_tabelle_size; ++i)
        place(command_tabelle[i].id) = static_cast<uint8_t>(ROW_OF_TABLE + i);
    // The message table's row wins where both have one, as the table is asked first.
    for (int i = 0; i < RECORDING_ROWS; ++i)
        if (place(recording_rows[i].id) == 0)
            place(recording_rows[i].id) = static_cast<uint8_t>(ROW_OF_RECORDING + i);
}

const JAVAD_Base::command_entry* JAVAD_Base::Find_Command(const char* id) {
    if (!id) return nullptr;
    const auto first = static_cast<unsigned char>(id[0]);
    const auto second = static_cast<unsigned char>(id[1]);
    // No identifier has a character of 8 bits.
    if ((first | second) & 0x80) return nullptr;
    const uint8_t row = row_of_identifier[first * 128u + second];
    if (row == 0 || row >= ROW_OF_RECORDING) return nullptr;
    return &command_tabelle[row - ROW_OF_TABLE];
}

void JAVAD_Base::Count_Framed(const command_entry& row) {
    // Rows are told apart by where they stand: one comparison of addresses for the message
    // table's, which nearly every record has.
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(&row) - reinterpret_cast<uintptr_t>(command_tabelle);
    if (offset < sizeof row * static_cast<uintptr_t>(command_tabelle_size))
        ++framed_rows[offset / sizeof row];
    else
        Count_Framed_Outside_Table(row);
}

void JAVAD_Base::Count_Framed_Outside_Table(const command_entry& row) {
    // An order over pointers of different arrays is only guaranteed by std::less.
    const std::less<const command_entry*> before;
    if (!before(&row, recording_rows) && before(&row, recording_rows + RECORDING_ROWS))
        ++framed_rows[TABLE_ROWS + (&row - recording_rows)];
    else
        ++framed_without_row[(static_cast<unsigned char>(row.id[0]) & 0x7F) * 128u +
                             (static_cast<unsigned char>(row.id[1]) & 0x7F)];
}

std::map<std::string, uint64_t> JAVAD_Base::Framed_Records() const {
    std::map<std::string, uint64_t> out;
    for (size_t i = 0; i < IDENTIFIERS; ++i)
        if (const uint64_t n = framed_without_row[i])
            out[std::string{static_cast<char>(i / 128), static_cast<char>(i % 128)}] += n;
    for (int i = 0; i < command_tabelle_size; ++i)
        if (framed_rows[i]) out[std::string(command_tabelle[i].id, 2)] += framed_rows[i];
    for (int i = 0; i < RECORDING_ROWS; ++i)
        if (const uint64_t n = framed_rows[TABLE_ROWS + i])
            out[std::string(recording_rows[i].id, 2)] += n;
    return out;
}

uint32_t JAVAD_Base::Frame_Part_Size() const {
    switch (frame_state) {
        case IDENTIFIER:
            return 2;
        case BODY:
            return body_length;
        default:
            return 1;
    }
}

bool JAVAD_Base::Send(Byte_Server& server, CL_Mesg code) {
    if (code == CL_DEMAND) return server.Request(Frame_Part_Size());
    if (code != CL_DATA) {
        if (code == CL_END_OF_INPUT) End_Of_Input(server);
        return GPS_GLONASS_Decoder::Send(server, code);
    }

    // The part that was asked for is read whatever is readable, so that a short read is
    // reported. The parts after it are read in the same call as long as they have arrived: a
    // record that came whole costs one demand and one data call instead of one per part of its
    // header. The call ends with the body, so that a handler that holds the source sees no
    // byte after its own record.
    do {
        switch (frame_state) {
            case SEEK_LINE_FEED:
                // The recording mode seeks a header wherever it stands; it reads the bytes
                // that have arrived, however few.
                if (recording_mode)
                    Seek_Record_Header(server);
                else if (server.Sync_Byte(10))
                    frame_state = IDENTIFIER;
                break;
            case IDENTIFIER:
                Read_Identifier(server);
                break;
            case BODY:
                frame_state = SEEK_LINE_FEED;
                Read_Body(server);
                return true;

            default:
                Read_Length_Digit(server);
                break;
        }
    } while (server.Available() >= Frame_Part_Size());
    return true;
}

void JAVAD_Base::End_Of_Input(Byte_Server& server) {
    // A body that has not come whole by now never will: a damaged length may have claimed
    // more than the input holds, and the records it claimed are read again from what came.
    if (frame_state == BODY) {
        frame_state = SEEK_LINE_FEED;
        Read_Body(server);
    } else {
        // A header cut off is no record, and nothing of it carries over to a later input.
        frame_state = SEEK_LINE_FEED;
        if (recording_mode && server.Available() == 0) Skip_Cut_Header();
    }
    // The last epoch of a recording has no following time record to close it.
    if (recording_mode && server.Available() == 0) Finish_Recording_Epochs();
}

bool JAVAD_Base::Header_Fits() {
    // The header is complete: check the stated length against the row before reading.
    uint32_t sets = 0;
    const int refusal = Size_Refusal(*act_data_struct, body_length, sets);
    data_sets = sets;
    return refusal == SIZE_FITS || Refuse_Header(refusal, sets);
}

int JAVAD_Base::Size_Refusal(const command_entry& row, uint32_t length, uint32_t& sets) const {
    const uint32_t checksum_size = size_of_checksum[row.checksum_kind];
    const uint32_t rest = length - checksum_size - row.fixed_size;
    sets = Element_Sets(rest, row.element_size);
    if (static_cast<int32_t>(rest - sets * row.element_size) > 0)
        return row.element_size > 0 ? 2003 : 2004;
    if (row.per_satellite) {
        if (sets > static_cast<uint32_t>(MAX_SATS)) return 0;
        if (sat_count != 0 && sat_count != sets) return 2188;
    }
    return SIZE_FITS;
}

bool JAVAD_Base::Refuse_Header(int message, uint32_t sets) {
    const command_entry& row = *act_data_struct;
    const uint32_t length = body_length;
    Error().Set(SOURCE, __LINE__);
    switch (message) {
        case 2003:
            Error().Print_Out(3, 48, CST(2003), row.long_name, sets, row.element_size,
                              row.fixed_size, sets * row.element_size + row.fixed_size, length);
            break;
        case 2004:
            Error().Print_Out(3, 48, CST(2004), row.long_name, row.fixed_size, length);
            break;
        case 2188:
            Error().Print_Out(3, 48, CST(2188), sets, sat_count, row.long_name);
            break;
        default:
            Error().Print_Out(3, 48, "No. of data sets %02u over limit 24 Sat's in \"%s\"", sets,
                              row.long_name);
            break;
    }
    return false;
}

void JAVAD_Base::Read_Identifier(Byte_Server& server) {
    char id[2];
    if (server.GetNBytes(id, 2) < 2) {
        Error().Set(SOURCE, __LINE__);
        Error().Print_Out(3, 37, "GetNBytes(..,%d) failed in %s", 2, GetName());
        frame_state = SEEK_LINE_FEED;
        return;
    }
    act_data_struct = Find_Command(id);
    if (act_data_struct) {
        body_length = 0;
        frame_state = LENGTH_DIGIT_1;
        return;
    }
    // Unknown record: its second character may be the line feed of the next one, which
    // leaves the machine waiting for an identifier again.
    server.UnGetByte(id[1]);
    if (id[0] != 10) frame_state = SEEK_LINE_FEED;
}

void JAVAD_Base::Read_Length_Digit(Byte_Server& server) {
    body_length <<= 4;
    const unsigned short value = server.GetByte();
    if (value == 10) {
        frame_state = IDENTIFIER;
        return;
    }
    const int digit = Hex_Digit(value);
    if (digit < 0) {
        Report_Length_Digit(value);
        frame_state = SEEK_LINE_FEED;
        return;
    }
    body_length += static_cast<uint32_t>(digit);
    if (frame_state < LENGTH_DIGIT_3)
        ++frame_state;
    else
        frame_state = Header_Fits() ? BODY : SEEK_LINE_FEED;
}

void JAVAD_Base::Report_Length_Digit(unsigned value) {
    Error().Set(SOURCE, __LINE__);
    Error().Print_Out(3, 37, CST(2005), GetName(), value, value, static_cast<int>(value));
}

unsigned JAVAD_Base::Record_Checksums(const command_entry& row, uint32_t length,
                                      const unsigned char* bytes, uint32_t body_bytes,
                                      unsigned& received) {
    // The header as "%c%c%03X" would give it: upper-case digits whatever the received case.
    static constexpr char hex[] = "0123456789ABCDEF";
    const unsigned char header[5] = {static_cast<unsigned char>(row.id[0]),
                                     static_cast<unsigned char>(row.id[1]),
                                     static_cast<unsigned char>(hex[(length >> 8) & 0xF]),
                                     static_cast<unsigned char>(hex[(length >> 4) & 0xF]),
                                     static_cast<unsigned char>(hex[length & 0xF])};
    if (row.checksum_kind == 1) {
        received = bytes[body_bytes];
    } else {
        const char digits[3] = {static_cast<char>(bytes[body_bytes]),
                                static_cast<char>(bytes[body_bytes + 1]), 0};
        received = static_cast<unsigned>(std::strtoul(digits, nullptr, 16));
    }
    return Rotate_Checksum(calc_checksum(calc_checksum(header, 5), bytes, body_bytes));
}

bool JAVAD_Base::Checksum_Matches(const command_entry& row, uint32_t length) {
    unsigned received = 0;
    const unsigned computed = Record_Checksums(row, length, body, body_length, received);
    if (computed == received) return true;
    // Bytes that only looked like a record without a row: no record failed.
    if (&row == &unknown_record) return false;
    Error().Set(SOURCE, __LINE__);
    Error().Print_Out(3, 43, CST(2006), computed, received & 0xFF, row.long_name);
    return false;
}

bool JAVAD_Base::Starts_Record_Header(const unsigned char* bytes, uint32_t n) const {
    // Only what the bytes show can be checked: a header cut off by the end of the claimed
    // body counts when its beginning fits.
    if (n == 0) return true;
    if (n == 1) {
        for (unsigned char second = 0x20; second < 0x7F; ++second) {
            const unsigned char id[2] = {bytes[0], second};
            if (Find_Row(id)) return true;
        }
        return false;
    }
    if (!Find_Row(bytes)) return false;
    for (uint32_t i = 2; i < n && i < 5; ++i)
        if (Hex_Digit(bytes[i]) < 0) return false;
    return true;
}

uint32_t JAVAD_Base::Reply_End(Byte_Server& server, uint32_t length) const {
    uint32_t end = length;
    for (uint32_t i = 0; i < length; ++i) {
        if (body[i] != 10) continue;
        const uint32_t after = length - i - 1;
        if (Starts_Record_Header(body + i + 1, after < 5 ? after : 5)) {
            end = i;
            break;
        }
    }
    // Records that follow without a line feed show only by themselves.
    return recording_mode ? Recording_Reply_End(server, length, end) : end;
}

void JAVAD_Base::Read_Body(Byte_Server& server) {
    const command_entry& row = *act_data_struct;
    const uint32_t length = body_length;
    if (const uint32_t got = server.GetNBytes(body, length); got < length) {
        Error().Set(SOURCE, __LINE__);
        Error().Print_Out(3, 47, "Could not get %u-Bytes from Server", length);
        // What did come may hold the records that a damaged length claimed.
        Give_Back(server, body, got);
        if (recording_mode) Resume_Search_After_Identifier();
        return;
    }
    if (row.checksum_kind != 0) {
        const uint32_t checksum_size = size_of_checksum[row.checksum_kind];
        if (length < checksum_size) {
            Error().Set(SOURCE, __LINE__);
            Error().Print_Out(3, 43, "Internal: Not enough bytes for checksum in \"%s\"-Record.",
                              row.long_name);
            if (recording_mode) Resume_Search_After_Identifier();
            return;
        }
        body_length = length - checksum_size;
        if (!Checksum_Matches(row, length)) {
            // A damaged length claims the records that follow as its body: they are read
            // again, from the first byte after the failed record's header.
            Give_Back(server, body, length);
            if (recording_mode) Resume_Search_After_Identifier();
            return;
        }
    } else {
        // A reply has no checksum to show that its length is right: a claimed body that holds
        // the line feed of a following record ends there, and that record is read again.
        const uint32_t end = Reply_End(server, length);
        if (end < length) {
            Give_Back(server, body + end, length - end);
            body_length = end;
            data_sets = end;
        }
    }
    Count_Framed(row);
    // A record shorter than its fixed part (the size check lets those through) reads as
    // zeros past its end, never as the bytes of an earlier record.
    if (body_length < row.fixed_size)
        std::memset(body + body_length, 0, row.fixed_size - body_length);

    const bool handled = Run_Handler(row);
    if (recording_mode) Signal_Record(row, handled);
}

bool JAVAD_Base::Run_Handler(const command_entry& row) {
    if (row.epoch_record) {
        if (!open_epoch) return false;
        if (epoch_flags & row.flag) {
            Free_Obs(open_epoch);
            open_epoch = nullptr;
            epoch_flags &= ~reset_epoch;
            Error().Set(SOURCE, __LINE__);
            Error().Print_Out(3, "Receiving \"%s\"-Record twice for this epoch, epoch not valid!",
                              row.short_name);
            return false;
        }
    }
    if ((this->*row.handler)()) {
        epoch_flags |= row.flag;
        return true;
    }
    Error().Set(SOURCE, __LINE__);
    Error().Print_Out(3, 48, CST(2007), row.long_name);
    return false;
}

// The decoder of the GREIS message stream of JAVAD receivers, with its command set.
//
// The code is split by concern, one file each:
//   Message_Table.cpp     the rows of command_tabelle
//   Framing.cpp           Send, the framing state machine, table lookup
//   Recording_Mode.cpp    the recording mode: its framing without line feeds, its rows, the
//                         weeks of a recording, the records it hands to the signal epochs
//   Signal_Epoch.h/.cpp   the recording mode's epochs of every system and signal
//   Signal_Records.cpp    the observation records of current firmware for those epochs
//   Framing_Bytes.h       byte helpers the two framings share
//   Epoch.cpp             construction, Init_Data, opening and closing epochs
//   Clock_Jumps.cpp       CheckForMsJumps
//   Satellite_Index.cpp   "SI", "NN", "EL", "AZ", "TC"
//   Code_Records.cpp      code records in every encoding
//   Phase_Records.cpp     carrier phase records in every encoding
//   Doppler_Snr.cpp       Doppler and signal-to-noise records
//   Observable_Fields.h   element fields and walks shared by the observable files
//   Receiver_Time.cpp     "RD", "~~", "GT", "::", "==", "MF"
//   Position_Records.cpp  "PO", "PV", "SS"
//   Navigation.cpp        "GA", "GE", "UO", "IO"
//   Week1024.cpp          the week functions
//   Glonass_Navigation.cpp "NA", "NE" and ConvertGlonassAlmanac
//   Body_Fields.h         little-endian body fields read within the body length
//   Commands.cpp          command lines, Init, Set_Speed and the receiver operations
//   Replies.cpp           "RE", "ER", ">>"
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "DECODER/GPS_GLONASS_Decoder.h"
#include "JAVAD_Base/Signal_Epoch.h"
#include "JAVAD_Base/Week1024.h"
#include "kernel/EPO_DATA.h"

class JAVAD_Base;

class JAVAD_Base : public GPS_GLONASS_Decoder {
  public:
    static constexpr const char* Name = "JAVAD_Base";
    static const char* ClassName() { return Name; }
    static constexpr const char* SOURCE = "DECODE\\JAVAD_Base";
    static constexpr int MAX_SATS = 24;
    static constexpr int MAX_SAT_INDEX = 256;
    static constexpr int BODY_SIZE = 4096;
    static constexpr int min_phase = OBS_PHASE_CA;

    // Bits of an epoch's received set.
    enum data_flag : uint32_t {
        FLAG_DATE = 0x1,
        FLAG_TIME = 0x2,
        FLAG_INDEX = 0x4,
        FLAG_GLONASS_NUMBERS = 0x8,
        FLAG_CA_CODE = 0x10,
        FLAG_L1_CODE = 0x20,
        FLAG_L2_CODE = 0x40,
        FLAG_CA_SMOOTH = 0x80,
        FLAG_L1_SMOOTH = 0x100,
        FLAG_L2_SMOOTH = 0x200,
        FLAG_CA_PHASE = 0x400,
        FLAG_L1_PHASE = 0x800,
        FLAG_L2_PHASE = 0x1000,
        FLAG_CA_DOPPLER = 0x2000,
        FLAG_L1_DOPPLER = 0x4000,
        FLAG_L2_DOPPLER = 0x8000,
        FLAG_CA_SNR = 0x10000,
        FLAG_L1_SNR = 0x20000,
        FLAG_L2_SNR = 0x40000,
        FLAG_CA_TRACKING = 0x80000,
        FLAG_ELEVATION = 0x100000,
        FLAG_AZIMUTH = 0x200000,
    };

    // One row of the message table.
    struct command_entry {
        bool (JAVAD_Base::*handler)();
        char id[2];
        uint32_t element_size;   // E: size of one repeated element (0: none)
        uint32_t fixed_size;     // F: bytes that do not repeat, checksum excluded
        bool per_satellite;      // the repeat count is a satellite count
        uint32_t flag;           // data_flag bits set when the handler succeeds
        uint32_t checksum_kind;  // index into size_of_checksum
        bool epoch_record;       // belongs to the open observation epoch
        const char* short_name;
        const char* long_name;
    };

    int max_Sats() override { return MAX_SATS; }
    bool IsInheritedFrom(const char* name) const override;
    ~JAVAD_Base() override;

    // The design's servers first; then, for a client that answers PROBE_SIGNAL_OBS, the
    // server of the recording mode's epochs of every signal.
    bool Connect(Object_Client* client) override;
    using GPS_GLONASS_Decoder::Connect;
    void Disconnect() override;
    // Recording mode: one Observation_Epoch per epoch, every system and signal of the index.
    signals::Signal_Obs_Server& Signal_Obs() { return signal_epochs.Server(); }
    const signals::Signal_Obs_Server& Signal_Obs() const { return signal_epochs.Server(); }
    // Recording mode: codes with the receiver's smoothing corrections (true, the default) or
    // raw; the epochs say which (Observation_Epoch::smoothing_applied).
    void Set_Smoothing_Applied(bool on) { signal_epochs.Set_Smoothing_Applied(on); }
    bool Smoothing_Applied() const { return signal_epochs.Smoothing_Applied(); }
    // Recording mode: Galileo's unit of the integer code "rc", s (1e-11 s, firmware 3.6.7 and
    // before; reported as 2e-11 s from firmware 3.7 on).
    void Set_Galileo_Code_Unit(double seconds) { signal_epochs.Set_Galileo_Code_Unit(seconds); }
    // GPS_GLONASS_Decoder::Records_In_Use and the signal epochs.
    size_t Records_In_Use() const {
        return GPS_GLONASS_Decoder::Records_In_Use() + signal_epochs.Server().Records_Out();
    }

    // Byte client callback: codes 70 and 80 drive the framing, and the end of the input (90)
    // gives up a body still awaited; every code but 70 and 80 then goes to the base.
    bool Send(Byte_Server& server, CL_Mesg code) override;

    static void command_tabelle_init();
    static int command_tabelle_compare(const void* a, const void* b);
    static const command_entry* Find_Command(const char* id);
    static int Command_Count() { return command_tabelle_size; }
    static const command_entry* Command_Table() { return command_tabelle; }

    // Receiver operations (command set).
    bool Receiver_Set_Elevation(unsigned short degrees) override;
    bool Set_SampleRate(unsigned long milliseconds) override;
    bool Init(Byte_Server& server, unsigned int speed) override;
    bool Stop() override;
    bool Get_Ephemeris() override;
    bool Get_Almanac() override;
    bool Get_UTC_IONO() override;
    bool Get_Info() override;
    bool Get_OrgFileData() override;
    bool Get_Data() override;
    bool Set_Speed(unsigned long speed) override;
    using Command_Server::Set_Pos;
    bool Set_Pos(double x, double y, double z);
    using Command_Server::Receiver_Sat;
    bool Receiver_Sat(unsigned short sat, bool lock_out);
    bool Get_RID();

    // The recording mode decodes what today's receivers record with their usual settings; the
    // exact variants are made for the record set they switch on themselves. It differs in
    // these points only: the signal-to-noise records in quarter dB-Hz ("CE", "1E", "2E") stand
    // for the one-byte ones; "NE", "NA", "PV" and "DP" longer than their rows are read by their
    // known fields; index entries of other systems (above the GLONASS indices) get no slot and
    // do not make "NN" fail; a record is framed whether or not a line feed precedes it (a known
    // identifier and three length digits, the checksum decides, and after a failure the search
    // goes on from the next byte; records without a row are skipped whole when their checksum
    // holds); and weeks counted modulo 1024 are placed by the recording's first date, or in
    // the 1024 weeks that end today, unless a week has been placed before. Off by default.
    void Set_Recording_Mode(bool on);
    bool Recording_Mode() const { return recording_mode; }
    // Recording mode: bytes between records that belong to none (line ends not counted).
    uint64_t Bytes_Skipped() const { return bytes_skipped; }
    // True when this decoder has a row for the identifier (in recording mode also its own, and
    // the signal records that only the epochs of every signal take).
    bool Decodes_Record(const char* id) const;
    // The records the framing took, in either mode, by identifier: those whose header fitted
    // their row and whose checksum held (in recording mode also the verified records without
    // a row), whether or not their handler then succeeded.
    std::map<std::string, uint64_t> Framed_Records() const;
    // How the recording mode placed the weeks counted modulo 1024, and the week it took.
    enum class Week_Reference { None, First_Date, Ending_Today };
    Week_Reference Week_Placement() const { return week_reference; }
    unsigned long Week_Placement_Week() const { return week_reference_week; }
    // The last full week this decoder resolved (0 before the first): its weeks counted modulo
    // 1024 are placed near it, whatever other decoders in the process resolve. Setting it
    // places them near a reference time instead of the computer's clock or a recording's date.
    unsigned long Week_State() const { return week_state.Last(); }
    void Set_Week_State(unsigned long week) { week_state.Set(week); }

    uint32_t Get_Info_Received() const { return info_received.load(); }
    // Every identity query of the last start-up (or Get_Info since) was answered.
    bool Identity_Complete() const;
    double Get_Sample_Interval() const { return sample_interval; }

    // The receiver's answers that no command of the decoder waits for: a reply or refusal
    // without identifier (to a line sent as it stands, such as a user's raw command) and an
    // echo. A program shows them to its user; they are reported as information either way.
    // Called on the thread that decodes; may be set or cleared at any time.
    enum class Reply_Kind { Reply, Refusal, Echo };
    using Reply_Listener = std::function<void(Reply_Kind kind, const char* text)>;
    void Set_Reply_Listener(Reply_Listener listener);

  protected:
    JAVAD_Base(const char* name, Decoder_Number number);

    void Init_Data();

    // Identified command line: "%NNNN text%text@cs" (the base's escapes are not applied).
    bool SendString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Each line of a table as an identified command line, also after a failure; true when all
    // of them went out.
    bool Send_Lines(std::span<const char* const> lines);
    // The variants' Get_Data: after wait_ms, all output off, then the enable command, whose
    // two conversions take the date-record interval and sample_interval. False when no
    // interval is set.
    bool Switch_Output_On(const char* enable_format, unsigned long wait_ms);

    // Handlers of the message table; each reads body[0 .. body_length) and data_sets.
    bool EpochEnd();
    bool Ignore();
    bool SatellitesIndex();
    bool GlonassSatellitesNumbers();
    bool Elevation();
    bool Azimuth();
    bool CA_Code_Tracking_Time();
    bool CA_Code();
    bool L1P_Code();
    bool L2P_Code();
    bool CA_Code_Int();
    bool L1P_Code_Int();
    bool L2P_Code_Int();
    bool L1P_Code_Delta();
    bool L2P_Code_Delta();
    bool L1P_Code_Int_Delta();
    bool L2P_Code_Int_Delta();
    bool CA_Code_Smooth_Correction();
    bool L1P_Code_Smooth_Correction();
    bool L2P_Code_Smooth_Correction();
    bool CA_Code_Int_Smooth_Correction();
    bool L1P_Code_Int_Smooth_Correction();
    bool L2P_Code_Int_Smooth_Correction();
    bool CA_Phase();
    bool L1P_Phase();
    bool L2P_Phase();
    bool CA_Phase_Int();
    bool L1P_Phase_Int();
    bool L2P_Phase_Int();
    bool CA_Phase_Delta();
    bool L1P_Phase_Delta();
    bool L2P_Phase_Delta();
    bool CA_Phase_Int_Delta();
    bool L1P_Phase_Int_Delta();
    bool L2P_Phase_Int_Delta();
    bool CA_Doppler();
    bool L1P_Doppler();
    bool L2P_Doppler();
    bool CA_Energy_Potential();
    bool L1P_Energy_Potential();
    bool L2P_Energy_Potential();
    bool CA_Energy_Potential_x4();
    bool L2P_Energy_Potential_x4();
    bool ReceiverDate();
    bool ReceiverTime();
    bool GPS_Time();
    bool EpochEndTime();
    bool Event();
    bool MessageFormat();
    bool Cartesian_Position();
    bool Position_And_Velocity();
    bool Satellite_Navigation_Status();
    bool GPS_Almanac();
    bool GPS_Ephemeris();
    bool UTC2GPS();
    bool IONO();
    bool GLN_Almanac();
    bool GLN_Ephemeris();
    bool ASCII_Reply();
    bool ASCII_Error();
    bool ASCII_Echo();
    bool ASCII_Decode(bool reply);

    // Observable families, once per encoding, the observation type as argument.
    bool Code(ObsDataTypes type);
    bool Code_Int(ObsDataTypes type);
    bool Code_Delta(ObsDataTypes type);
    bool Code_Int_Delta(ObsDataTypes type);
    bool Code_Smooth_Correction(ObsDataTypes type);
    bool Code_Int_Smooth_Correction(ObsDataTypes type);
    bool Phase(ObsDataTypes type);
    bool Phase_Int(ObsDataTypes type);
    bool Phase_Delta(ObsDataTypes type);
    bool Phase_Int_Delta(ObsDataTypes type);
    bool Doppler(ObsDataTypes type);
    bool Energy_Potential(ObsDataTypes type);
    // The signal-to-noise record stored under each of the types, in one walk; its counts are
    // quarters of a dB-Hz when quarters is set.
    template <bool quarters = false>
    bool Energy_Potential_Into(std::initializer_list<ObsDataTypes> types);

    // The elements of the current observable record (walks in Observable_Fields.h).
    // Elements of size bytes that the body holds: at most data_sets and MAX_SATS.
    uint32_t Element_Count(uint32_t size) const;
    // visit(entry, element bytes) for every element; For_Each_Slot only for entries with a slot
    // and visit(entry, slot, element bytes).
    template <class Visit>
    void For_Each_Element(uint32_t size, Visit&& visit);
    template <class Visit>
    void For_Each_Slot(uint32_t size, Visit&& visit);
    // visit(entry, slot) for the entries below count that have an epoch slot.
    template <class Visit>
    void For_Each_Assigned(uint32_t count, Visit&& visit) const;
    // The epoch the code records store their values in: none for a signals-only epoch.
    EPO_DATA* Code_Epoch() const;
    // Stores 0 under type and marks its signal of the entry as without value.
    void No_Value(uint32_t entry, int slot, ObsDataTypes type);
    // Gives an entry its epoch slot for a satellite number and stores the slot's identity.
    void Assign_Slot(uint32_t entry, uint32_t slot, uint8_t number);
    // Slots for the GPS entries of the last index record; every other entry gets none.
    void Assign_GPS_Slots();
    // A new arc of the integer carrier phase of a satellite index and signal: the next raw
    // value is the reference and counts no turn.
    void Restart_Phase(uint8_t index, int signal);
    // True when the satellite index was in no delivered epoch within the last 1800 s.
    bool New_Arc(uint8_t index) const;

    // Opens the next epoch at receiver_time (taken from the observation server).
    void Open_Epoch();
    // The short names of the table rows whose flags meet missing, joined by ", ".
    static void Missing_List(uint32_t missing, char* out, size_t size);
    // The long name of the record being handled, for reports; fallback when there is none.
    const char* Record_Name(const char* fallback = "") const;
    // False, after report 2010 (status 3, code), while the receiver time lies before GPS week
    // 900: no date has placed it yet.
    bool Receiver_Time_Placed(int line, int code);
    // Report 2008: the receiver time as a date and the short names of the missing records.
    void Report_Missing(int line, uint32_t missing);
    // A report whose arguments are the receiver time as day, month, year, hour, minute and
    // seconds, followed by list when it is not null (messages 2008 and 2011).
    void Report_At_Receiver_Time(int line, int code, int message, const char* list);

    // "PO" and "PV": one implementation; the solution type byte lies at solution_offset,
    // early_code is the error code of a position before GPS week 900, line stamps the reports.
    bool Position_Record(uint32_t solution_offset, int early_code, int line);
    // Time of receipt of a navigation record: receiver_time rounded to a whole second.
    int32_t Receipt_Time() const;

    // phase_raw of a signal without a reference value: the next value counts no turn.
    static constexpr uint32_t PHASE_NO_REFERENCE = 0x80000000u;
    static constexpr uint32_t reset_epoch = 0x3ffff0;
    static constexpr uint32_t position_data = 0x2;
    // What the variants require of a complete epoch: date, time, the three codes and phases,
    // the C/A signal-to-noise ratio and the C/A tracking time.
    static constexpr uint32_t variant_required_flags = 0x91c73;
    static constexpr uint32_t size_of_checksum[3] = {0, 1, 2};

    // The rows and the terminator row.
    static constexpr int TABLE_ROWS = 61;
    static command_entry command_tabelle[TABLE_ROWS + 1];
    static int command_tabelle_size;
    // The rows that only the recording mode knows, sorted by identifier.
    static constexpr int RECORDING_ROWS = 3;
    static const command_entry recording_rows[RECORDING_ROWS];
    // The row of each identifier (two characters of 7 bits), looked up for every byte the
    // recording mode's search tries: 0 none, ROW_OF_TABLE + place in command_tabelle, or
    // ROW_OF_RECORDING + place in recording_rows.
    static constexpr uint8_t ROW_OF_TABLE = 1, ROW_OF_RECORDING = 0x80;
    static uint8_t row_of_identifier[128 * 128];
    static void Index_Identifiers();

    // Members, in the order of the decoder's state.
    // Set by the reply handlers on the port's thread while Init polls it on another.
    std::atomic<uint32_t> info_received{0};
    uint32_t required_flags = 0xFFFFFFFF;
    const command_entry* act_data_struct = nullptr;
    uint32_t body_length = 0;
    uint32_t data_sets = 0;
    double ca_code[MAX_SATS] = {};
    int32_t ms_jump = 0;
    double last_ca_code[MAX_SAT_INDEX] = {};
    // The satellite indices that last_ca_code holds values for, so that it is cleared by them.
    uint8_t last_ca_index[MAX_SATS] = {};
    uint32_t last_ca_count = 0;
    uint32_t day_start = 0;
    double time_of_day = 0.0;
    double sample_interval = 0.0;
    double last_sent_time = 0.0;
    uint32_t epoch_flags = 0;
    int frame_state = 0;
    unsigned char body[BODY_SIZE + 1] = {};  // one spare byte for a terminating zero
    uint32_t prev_day_start = 0;
    double receiver_time = 0.0;
    uint32_t gps_count = 0;
    uint32_t glonass_count = 0;
    uint32_t sat_count = 0;
    uint8_t gps_in_last_epoch[38] = {};
    uint8_t sat_index[MAX_SATS] = {};
    uint8_t slot_sat[MAX_SATS] = {};
    uint8_t quality[MAX_SATS][3] = {};
    uint8_t lock_pending[65][3] = {};
    int32_t entry_slot[MAX_SATS] = {};
    uint32_t phase_raw[MAX_SAT_INDEX][3] = {};
    double last_seen[MAX_SAT_INDEX] = {};
    int32_t phase_wraps[MAX_SAT_INDEX][3] = {};
    uint16_t last_tracking_time[MAX_SAT_INDEX] = {};
    EPO_DATA* open_epoch = nullptr;
    uint32_t command_counter = 0;
    uint32_t last_reply_number = 0;
    bool recording_mode = false;
    // Recording mode: the bytes that may be the next header (and the byte after it, read
    // with it), and the header of the record being read, from which the search goes on when
    // the record fails.
    static constexpr uint32_t HEADER_SIZE = 5;
    unsigned char header_window[HEADER_SIZE + 1] = {};
    uint32_t window_fill = 0;
    unsigned char record_header[HEADER_SIZE] = {};
    uint64_t bytes_skipped = 0;
    // Records framed: by row (command_tabelle's, then recording_rows'), and those without a
    uint64_t framed_rows[TABLE_ROWS + RECORDING_ROWS] = {};
    // row by identifier (its two characters of 7 bits).
    static constexpr size_t IDENTIFIERS = 128 * 128;
    std::unique_ptr<uint64_t[]> framed_without_row{new uint64_t[IDENTIFIERS]()};
    // Recording mode: the row of a record without a row, under its own identifier; its
    // checksum shows whether it is one, and then it is skipped whole.
    command_entry unknown_record{&JAVAD_Base::Unknown_Record, {0, 0}, 1, 0, false, 0, 1, false, "",
                                 "record without a row"};
    Week_Reference week_reference = Week_Reference::None;
    unsigned long week_reference_week = 0;
    // Recording mode: the open epoch came before any date and waits for the date record (or
    // the GPS time) that follows it.
    bool epoch_awaits_date = false;
    // Recording mode: no client took the exact epochs when the open one was opened, so its
    // observation records are decoded for the signal epochs alone. The exact handlers decode
    // only what carries over to other epochs: the codes and phases (clock jumps, the deltas'
    // reference, the phases' turns, which the signal epochs take, and the values missing that
    // hold a loss of lock back) and the tracking times; Doppler, signal-to-noise ratios,
    // smoothing corrections, elevations and azimuths are not. Its values are never delivered.
    bool signals_only_epoch = false;
    // Recording mode: the epoch records this stream has carried so far. A signals-only epoch
    // is reported incomplete only for these: the exact set's records a stream of today's
    // firmware never carries would make every one of its epochs a false report.
    uint32_t carried_flags = 0;
    greis::Signal_Epoch_Assembler signal_epochs{Error()};
    // Kept over resets, as the stream's era is.
    Week1024_State week_state;

  private:
    void Tell_Reply(Reply_Kind kind, const char* text);
    mutable std::mutex reply_listener_mutex;
    Reply_Listener reply_listener;

    // The port speeds the receiver can be set to, slowest first.
    static constexpr uint32_t COM_SPEED[8] = {4800,  9600,   19200,  38400,
                                              57600, 115200, 230400, 460800};
    static constexpr unsigned MAX_COM_SPEED = 8;

    // Framing: reads the body of the record in act_data_struct, checks it and runs its handler.
    void Read_Body(Byte_Server& server);
    // The handler of a framed record with the epoch's checks; true when it succeeded.
    bool Run_Handler(const command_entry& row);
    // Recording mode: the framed record for the signal epochs, after its handler.
    void Signal_Record(const command_entry& row, bool handled);
    // Recording mode: the input has ended; an epoch still open is complete.
    void Finish_Recording_Epochs();
    // Recording mode: an epoch opened before any date record, dated by the date or GPS time
    // that follows it (Date_Open_Epoch, Gps_Time_Of_Open_Epoch: true when the GPS time record
    // belongs to the open epoch: it waits for a date or has the same time).
    bool Open_Undated_Epoch(double second_of_day);
    void Date_Open_Epoch(double time);
    bool Gps_Time_Of_Open_Epoch();
    // The source has ended (CL_END_OF_INPUT): a body still awaited is read short.
    void End_Of_Input(Byte_Server& server);
    // The row of an identifier: the message table's, in recording mode also its own rows.
    const command_entry* Find_Row(const unsigned char* id) const;
    // The recording mode's framing (Recording_Mode.cpp).
    void Seek_Record_Header(Byte_Server& server);
    void Drop_From_Window(uint32_t n);
    // The five bytes at header, of the window, as a record's header.
    bool Frame_Recording_Header(const unsigned char* header);
    bool Recording_Header_Fits();
    // Recording mode: a record that current firmware makes longer, with its known fields.
    static bool Longer_Record_Fits(const command_entry& row, uint32_t length);
    // Recording mode: a per-satellite record whose elements the exact epochs cannot take.
    static bool For_Signal_Epochs_Alone(const command_entry& row, uint32_t length);
    // Handler of unknown_record: the record's body is skipped.
    bool Unknown_Record();
    // The record in record_header failed: the search goes on from its second byte.
    void Resume_Search_After_Identifier();
    // The input ended inside what may have been a header: its bytes are skipped.
    void Skip_Cut_Header();
    // Counts a record the framing took, for Framed_Records; the rows outside the message
    // table (the recording mode's, unknown_record) are counted apart.
    void Count_Framed(const command_entry& row);
    [[gnu::cold]] void Count_Framed_Outside_Table(const command_entry& row);
    // Recording mode: the weeks counted modulo 1024 are placed by the first date, else in the
    // 1024 weeks that end today, unless a week was placed before.
    void Place_Weeks_By_Date();
    void Place_Short_Weeks();
    // Recording mode: the almanac's day, counted within the four years that begin with a leap
    // year as receivers send it, as a day of the year of receipt (beyond it when it lies in
    // another year), the day that the almanac conversion takes. A value that is also a day of the
    // year, as the exact variants' record set counts it, is read so when that lies nearer.
    static int32_t Day_Of_Receipt_Year(int32_t day_in_four_years, int32_t receipt_time);
    // Recording mode: index entries of other systems than GPS and GLONASS.
    uint32_t Other_System_Entries() const;
    // The steps of the framing; the refusals are kept out of the per-byte path.
    // Bytes the framing state needs before its next part can be read.
    uint32_t Frame_Part_Size() const;
    void Read_Identifier(Byte_Server& server);
    void Read_Length_Digit(Byte_Server& server);
    // The complete header against its row; false, after the report, when the body cannot fit.
    bool Header_Fits();
    // Why a body of length bytes cannot be the row's (the message Refuse_Header reports; 0:
    // more than 24 satellites), or SIZE_FITS; sets is its element count.
    static constexpr int SIZE_FITS = -1;
    int Size_Refusal(const command_entry& row, uint32_t length, uint32_t& sets) const;
    [[gnu::cold]] bool Refuse_Header(int message, uint32_t sets);
    [[gnu::cold]] void Report_Length_Digit(unsigned value);
    bool Checksum_Matches(const command_entry& row, uint32_t length);
    // The checksum a record of the row with that length should carry over its header and the
    // body_bytes of bytes, and in received the one it carries after them.
    static unsigned Record_Checksums(const command_entry& row, uint32_t length,
                                     const unsigned char* bytes, uint32_t body_bytes,
                                     unsigned& received);
    // True when n bytes (at most 5) are a record header or, cut short, the beginning of one.
    bool Starts_Record_Header(const unsigned char* bytes, uint32_t n) const;
    // Where the reply in body[0 .. length) ends: at the first line feed that a record header
    // follows, in recording mode also where a record stands without one; else at length.
    uint32_t Reply_End(Byte_Server& server, uint32_t length) const;
    // Recording mode: the first place before limit where a record stands in the reply's claimed
    // length bytes, else limit.
    uint32_t Recording_Reply_End(Byte_Server& server, uint32_t length, uint32_t limit) const;
    // Recording mode: a record of a row with a checksum stands at header, at_hand bytes from
    // there being known. Without a line feed before it only the record can show it: its
    // checksum when it is at hand whole, else its header fitting its row.
    bool Record_Stands_At(const unsigned char* header, uint32_t at_hand) const;
    void CheckForSend();
    // Cuts a complete epoch to at most 15 GPS satellites.
    void Limit_GPS_Satellites(EPO_DATA& epoch);
    void CheckForMsJumps();
    bool PrintValue(const char* name);

    friend struct JAVAD_Base_Test_Peer;
};

#include "Host_Session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>

#include "../greis-decode/Output.h"
#include "Block_Records.h"
#include "DECODER/Decoder.h"
#include "Plugin_Module.h"
#include "Receiver_Naming.h"
#include "Rinex_Writer_Thread.h"
#include "host/CSelectDecoderType.h"
#include "host/OrboRawDecoder.h"
#include "host_app/Host_Application.h"
#include "host_app/Host_Interface_Manager.h"
#include "host_app/Host_Message_Loop.h"
#include "host_app/Host_Notify_Target.h"
#include "host_app/Host_Object.h"
#include "live/Progress_Line.h"
#include "plugin/TimeDispatcherFunction.h"
#include "rinex/Rinex_File_Name.h"
#include "rinex/Rinex_From_Decoder.h"
#include "rtcm3/Station_Messages.h"
#include "window/Windows_Calls.h"

namespace {

constexpr UINT WM_REPLAY_STOPPED = WM_APP + 0x201;  // wparam: the receiver's index
constexpr UINT_PTR TICK_TIMER = 1;
constexpr size_t QUEUE_PER_RECEIVER = 200;  // messages the host's queue holds per receiver
// Receivers opened or closed at the same time.
constexpr size_t AT_ONCE = 64;
constexpr UINT TICK_MS = 100;
// Far beyond any receiver's time: a replay that is not in step never pauses.
const Gps_Time NEVER(65535, 0.0);

TimeDispatcherFunction* Time_Callbacks(OrboRawDecoder* raw) {
    return dynamic_cast<TimeDispatcherFunction*>(raw);
}

const char* Kind_Name(Receiver::Kind kind) {
    switch (kind) {
        case Receiver::Kind::Recording:
            return "recording";
        case Receiver::Kind::Tcp:
            return "TCP";
        case Receiver::Kind::Serial:
            return "serial";
        case Receiver::Kind::Ntrip:
            return "NTRIP";
    }
    return "";
}

// Why no file can be made in the folder (empty when one can): a trial file is made and
// removed again. Permissions alone do not tell (root, or a folder like /proc/self).
std::string Cannot_Write_In(const std::string& folder) {
    std::string trial = (std::filesystem::path(folder) / ".greis-host-XXXXXX").string();
    const int fd = ::mkstemp(trial.data());
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(trial.c_str());
    return "";
}

}  // namespace

std::atomic<bool> Host_Session::stop_requested_{false};

// The host's own window: the replays' stop notices and the tick that watches for signals and
// for live receivers that went away.
class Host_Session::Control_Window : public CWnd {
  public:
    explicit Control_Window(Host_Session& session) : session_(session) { CreateHandle(); }
    ~Control_Window() override { DestroyWindow(); }

    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
        if (message == WM_REPLAY_STOPPED) {
            session_.On_Replay_Stopped(static_cast<size_t>(wparam));
            return 0;
        }
        if (message == WM_TIMER && wparam == TICK_TIMER) {
            session_.On_Tick();
            return 0;
        }
        return CWnd::WindowProc(message, wparam, lparam);
    }

  private:
    Host_Session& session_;
};

Host_Session::Host_Session(Host_Options options, Output* output)
    : options_(std::move(options)),
      output_(output),
      clock_(options_.step),
      backlog_([this] { return application_ ? application_->Live_Total() : 0; }) {}

Host_Session::~Host_Session() {
    Shutdown();
}

void Host_Session::Request_Stop() {
    stop_requested_ = true;
}

int Host_Session::Run() {
    application_ = std::make_unique<Host_Application>();
    manager_ = std::make_unique<Host_Interface_Manager>();
    host_ = std::make_unique<Host_Object>(manager_.get());
    module_ = std::make_unique<Plugin_Module>();
    const std::string path =
        options_.plugin.empty() ? Plugin_Module::Default_Path() : options_.plugin;
    if (!module_->Load(path, *host_, *manager_)) {
        std::fprintf(stderr, "greis-host: %s\n", module_->Error().c_str());
        return HOST_FAILED;
    }
    target_ = std::make_unique<Host_Notify_Target>(
        [this](ADataBlock& block, OrboRawDecoder* raw) { On_Block(block, raw); });
    control_ = std::make_unique<Control_Window>(*this);

    for (const auto& [folder, what] : {std::pair{options_.rinex_folder, "RINEX folder"},
                                       {options_.receiver.live.record, "folder of the copies"}}) {
        if (folder.empty()) continue;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder)) {
            std::fprintf(stderr, "greis-host: cannot make the %s %s: %s\n", what, folder.c_str(),
                         error.message().c_str());
            Shutdown();
            return HOST_FAILED;
        }
        // Said now rather than when the files are written, maybe after a day's session.
        const std::string cannot = Cannot_Write_In(folder);
        if (!cannot.empty()) {
            std::fprintf(stderr, "greis-host: cannot write into the %s %s: %s\n", what,
                         folder.c_str(), cannot.c_str());
            Shutdown();
            return HOST_FAILED;
        }
        rinex_writer_ = std::make_unique<Rinex_Writer_Thread>();
    }

    // Receivers that are opened while others already send, and bursts of many at once, need
    // room in the host's queue: a post it refuses is a block lost.
    Set_Message_Queue_Limit(
        std::max(Message_Queue_Limit(), QUEUE_PER_RECEIVER * options_.receivers.size()));
    // Half the queue: the blocks sources make after their last look still fit.
    backlog_.Set_Bound(static_cast<long>(Message_Queue_Limit() / 2));
    options_.receiver.backlog = &backlog_;
    if (!Open_Receivers()) {
        Shutdown();
        // A station file that is not there is the command line's fault.
        return status_ == HOST_USAGE ? HOST_USAGE : HOST_FAILED;
    }
    control_->SetTimer(TICK_TIMER, TICK_MS, nullptr);
    // One replay alone has nothing to keep step with: it goes as fast as it can.
    size_t replays = 0;
    for (const auto& r : receivers_) replays += r->Is_Live() || r->Failed() ? 0 : 1;
    in_step_ = options_.sync && replays > 1;
    for (auto& r : receivers_) {
        if (r->Is_Live() || r->Failed()) continue;
        if (!in_step_) Time_Callbacks(r->Raw_Decoder())->OnSyncTime(NEVER);
        const HWND window = control_->GetSafeHwnd();
        r->Start_Replay([window](Receiver& stopped) {
            // The notice must arrive: the host waits for it before the replays go on.
            while (!PostMessageA(window, WM_REPLAY_STOPPED, stopped.Index(), 0) && IsWindow(window))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    if (!All_Done() && !stop_requested_) Run_Message_Loop();
    live::Terminal_Progress().Clear();
    Shutdown();
    if (options_.reports) options_.reports->Finish();
    Judge_Recordings();
    if (options_.summary) Print_Summary();
    return status_;
}

bool Host_Session::Open_Receivers() {
    std::map<std::string, std::set<int>> sites;
    std::vector<std::string> names;
    bool any_live = false;
    // Every receiver is set up on this thread first (the raw decoders' windows belong to it),
    // then all are opened side by side: an unreachable receiver holds no other back by its
    // connect timeout, and the blocks of one that is running arrive meanwhile.
    for (size_t position = 0; position < options_.receivers.size(); ++position) {
        const Receiver_Argument given = Split_Receiver_Argument(options_.receivers[position]);
        const std::string& argument = given.argument;
        std::string name = given.name.empty() ? Receiver::Name_Of(argument) : given.name;
        int same = 0;
        for (const std::string& other : names)
            same += other == name || other.rfind(name + "#", 0) == 0;
        if (same) name += "#" + std::to_string(same + 1);
        names.push_back(name);
        rinex::Station_Info station;
        std::string problem;
        if (!options_.conversion.Station_Of(name, &station, &problem)) {
            std::fprintf(stderr, "greis-host: %s\n", problem.c_str());
            status_ = HOST_USAGE;
            return false;
        }
        // The files' site: the marker's name where one is given, else the receiver's.
        const std::string site_name = station.marker_name.value_or(name);
        std::set<int>& taken = sites[rinex::Site_Code(site_name)];
        const bool live = Receiver::Kind_Of(argument) != Receiver::Kind::Recording;
        const int preferred = Receiver_Rinex::Preferred_Digits(name, live);
        int digits = std::max(preferred, 0);
        while (taken.count(digits) && taken.size() < 100) digits = (digits + 1) % 100;
        taken.insert(digits);
        // A child of --jobs converts its one receiver, named as among all of them.
        if (options_.conversion.job >= 0 &&
            position != static_cast<size_t>(options_.conversion.job))
            continue;
        auto receiver = std::make_unique<Receiver>(argument, name, receivers_.size());
        if (receiver->Make_Raw_Decoder(*module_->Factory(), options_.receiver))
            by_decoder_[receiver->Raw_Decoder()] = receiver.get();
        else
            std::fprintf(stderr, "greis-host: %s\n", receiver->Error().c_str());
        any_live = any_live || receiver->Is_Live();
        if (!options_.rinex_folder.empty()) {
            Rinex_Output output = options_.conversion.rinex;
            output.station = station;
            rinex_.push_back(std::make_unique<Receiver_Rinex>(options_.rinex_folder, site_name,
                                                              digits, output, live));
        } else {
            rinex_.push_back(nullptr);
        }
        rtcm3_.push_back(nullptr);
        if (!options_.rtcm3_destinations.empty()) {
            rtcm3::Station_Description described;
            described.station_id = options_.rtcm3_station_id;
            described.glonass_code_phase_bias =
                rinex::Glonass_Code_Phase_Bias(rinex::Phase_Alignment::Aligned_By_Receiver);
            // The station file's antenna, receiver and position go into 1005/1006, 1008, 1033.
            rtcm3::Apply_Station(station, described);
            const auto& reference = options_.receiver.live.reference_position;
            if (reference) described.arp = *reference;
            auto outputs = std::make_unique<Rtcm3_Outputs>();
            const Rtcm3_Outputs::Receiver_Place place{name, position, options_.receivers.size()};
            const auto say = [name](const std::string& text) {
                std::fprintf(stderr, "greis-host: %s: %s\n", name.c_str(), text.c_str());
            };
            std::string unopened;
            for (const std::string& destination : options_.rtcm3_destinations)
                if (unopened.empty())
                    outputs->Add(destination, place, options_.receiver.live, say, &unopened);
            if (!unopened.empty()) {
                std::fprintf(stderr, "greis-host: %s: no RTCM 3 stream: %s\n", name.c_str(),
                             unopened.c_str());
                status_ = HOST_FAILED;
            } else {
                rtcm3_.back() = std::make_unique<Receiver_Rtcm3>(
                    std::move(outputs), options_.rtcm3_schedule, described,
                    reference.has_value() || station.position.has_value());
            }
        }
        replay_running_.push_back(!receiver->Is_Live());
        receivers_.push_back(std::move(receiver));
    }
    // The model: preset, asked on a terminal for a live receiver that does not tell it, or left
    // to the receiver's own answer.
    const bool prompt = options_.receiver.model == -1 && any_live && isatty(STDIN_FILENO);
    if (options_.receiver.model != -1)
        CSelectDecoderType::Choose_Preset(options_.receiver.model);
    else if (prompt)
        CSelectDecoderType::Choose_By_Prompt(
            &std::cin, &std::cerr,
            "the receiver did not tell its model (--model presets it and nothing is asked)");
    else
        CSelectDecoderType::Choose_Nothing();
    const auto say_failure = [](const Receiver& r) {
        std::fprintf(stderr, "greis-host: %s\n", r.Error().c_str());
    };
    const auto open = [this, &say_failure](Receiver& r) {
        if (r.Failed()) return;
        if (!r.Open_Source(options_.receiver, stop_requested_)) say_failure(r);
    };
    const auto attach = [this, &say_failure](Receiver& r) {
        if (r.Failed()) return;
        if (!r.Attach(*target_, options_.receiver)) {
            say_failure(r);
            return;
        }
        if (r.Has_Command_Channel()) r.Keep_Started_Identity();
        if (r.Is_Live() && !r.Has_Command_Channel())
            std::fprintf(stderr, "greis-host: %s: reading %s\n", r.Name().c_str(),
                         r.Argument().c_str());
        else if (r.Is_Live())
            std::fprintf(stderr, "greis-host: %s: receiver \"%s\", id \"%s\", firmware \"%s\"\n",
                         r.Name().c_str(), r.Model().c_str(), r.Serial_Number().c_str(),
                         r.Firmware().c_str());
    };
    // What the receivers that run already sent is written as it comes, as the tick does later;
    // a signal ends the waits of every start-up in progress (connects end by the flag itself).
    bool cancelled = false;
    const auto watch = [this, &cancelled] {
        if (output_) output_->Flush();
        if (cancelled || !stop_requested_) return;
        cancelled = true;
        for (auto& r : receivers_) r->Cancel_Start_Up();
    };
    if (prompt) {
        // The prompt asks of one receiver at a time; the connects still go side by side.
        For_Each_At_Once(AT_ONCE, open, watch);
        For_Each_At_Once(1, attach, watch);
    } else {
        For_Each_At_Once(
            AT_ONCE,
            [&](Receiver& r) {
                open(r);
                attach(r);
            },
            watch);
    }
    bool any = false;
    for (auto& r : receivers_) {
        if (r->Failed()) {
            status_ = HOST_FAILED;
            by_decoder_.erase(r->Raw_Decoder());
            r->Stop_Source();
            r->Close_Decoder();
            Pump_Waiting_Messages();
            continue;
        }
        any = true;
        // A caster's stream tells no identity: the header keeps what the station file says.
        // The identity of the start-up, once every receiver's is done (their readers write it).
        if (r->Has_Command_Channel()) Set_Identity(*r);
    }
    if (!any) {
        if (!stop_requested_) std::fprintf(stderr, "greis-host: no receiver could be opened\n");
        return false;
    }
    return true;
}

void Host_Session::For_Each_At_Once(size_t at_once, const std::function<void(Receiver&)>& work,
                                    const std::function<void()>& meanwhile) {
    // Handshakes and closes wait (for a receiver's answers, for its last bytes): many run at
    // once, while this thread takes in the blocks that arrive meanwhile.
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::vector<std::thread> workers;
    const size_t n = receivers_.size();
    for (size_t w = 0; w < std::min(at_once, n); ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < n; ++done) work(*receivers_[i]);
        });
    while (done.load() < n) {
        Pump_Waiting_Messages();
        if (meanwhile) meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& w : workers) w.join();
}

void Host_Session::On_Block(ADataBlock& block, OrboRawDecoder* raw) {
    backlog_.Block_Taken();
    auto found = by_decoder_.find(raw);
    if (found == by_decoder_.end()) return;
    Receiver& r = *found->second;
    Host_Record record;
    record.receiver = r.Index();
    record.sequence = sequence_++;
    if (auto* signal_obs = kinds_.signal_obs(block)) {
        // Only the recording mode's epochs of every signal; a strict decoder's are not written.
        if (!r.Signal_Epochs()) return;
        // A copy, made in this thread's memory: the block's room goes back to the decoding
        // thread for its next epoch, rather than being freed by whichever thread writes this.
        auto epoch = std::make_unique<signals::Observation_Epoch>(signal_obs->Observations());
        options_.conversion.selection.Apply(*epoch);
        r.last_epoch = epoch->time.secondsSinceGPS();
        ++r.counts.epochs;
        record.value = std::move(epoch);
    } else if (auto* obs = kinds_.obs(block)) {
        // The same epochs as the signal blocks, of the exact set only.
        if (r.Signal_Epochs()) return;
        auto epoch = std::make_unique<EPO_DATA>();
        host_blocks::Epoch_From(*obs, *epoch);
        r.last_epoch = epoch->ReadGPSTime().secondsSinceGPS();
        ++r.counts.epochs;
        last_satellites_ = epoch->ReadUint8Epo(EPO_SAT_COUNT);
        record.value = std::move(epoch);
    } else if (auto* pos = kinds_.position(block)) {
        ++r.counts.positions;
        record.value = host_blocks::Position_From(*pos);
    } else if (auto* eph = kinds_.ephemeris(block)) {
        ++r.counts.navigation;
        record.value = static_cast<const KeplerData&>(*eph);
    } else if (auto* glo = kinds_.glonass(block)) {
        ++r.counts.navigation;
        record.value = static_cast<const GlonassEph&>(*glo);
    } else if (auto* alm = kinds_.almanac(block)) {
        ++r.counts.navigation;
        record.value = host_blocks::Almanac_From(*alm);
    } else if (auto* utc = kinds_.utc(block)) {
        ++r.counts.navigation;
        record.value = host_blocks::Utc_From(*utc);
    } else if (auto* iono = kinds_.iono(block)) {
        ++r.counts.navigation;
        record.value = host_blocks::Iono_From(*iono);
    } else {
        ++r.counts.other;
        return;
    }
    record.time = r.last_epoch ? *r.last_epoch : -std::numeric_limits<double>::infinity();
    if (Outside_Window(r, record)) return;
    if (in_step_ && !r.Is_Live())
        merged_.Add(std::move(record));
    else
        Emit(record);
}

bool Host_Session::Outside_Window(Receiver& r, const Host_Record& record) {
    const tools::Epoch_Window& window = options_.conversion.window;
    if (!window.Limits_Anything()) return false;
    double t = 0.0;
    bool is_epoch = true;
    if (const auto* epoch = std::get_if<std::unique_ptr<EPO_DATA>>(&record.value)) {
        t = (*epoch)->ReadGPSTime().secondsSinceGPS();
    } else if (const auto* signal_epoch =
                   std::get_if<std::unique_ptr<signals::Observation_Epoch>>(&record.value)) {
        t = (*signal_epoch)->time.secondsSinceGPS();
    } else if (const auto* position = std::get_if<Position>(&record.value)) {
        is_epoch = false;
        if (!position->Read_Time(t)) return false;
    } else {
        // Navigation data whatever their time: the epochs kept need those sent before them.
        return false;
    }
    if (window.Keeps(t)) {
        if (is_epoch) ++r.counts.kept;
        return false;
    }
    // Nothing later is kept: a recording need not be read on, a live receiver is closed.
    if (window.Passed(t) && !r.Is_Live()) r.End_Replay();
    if (window.Passed(t) && r.Is_Live()) r.window_passed = true;
    return true;
}

void Host_Session::Emit(Host_Record& record) {
    Receiver& r = *receivers_[record.receiver];
    if (output_ && !output_->Silent()) {
        if (last_output_source_ != r.Name()) {
            output_->Set_Source(r.Name());
            last_output_source_ = r.Name();
        }
        Write_Record(record, *output_);
    }
    // RTCM 3 on the host's thread, before the RINEX thread takes the record over: an epoch's
    // messages cost a small part of its RINEX lines.
    if (Receiver_Rtcm3* stream = rtcm3_[record.receiver].get()) {
        // An epoch may come before the last start-up ended: the identity goes in as told.
        if (r.Has_Command_Channel()) {
            std::string told[3];
            if (r.Started_Identity(told)) stream->Set_Receiver(told[0], told[1], told[2]);
        }
        stream->Record(record);
    }
    if (Receiver_Rinex* files = rinex_[record.receiver].get())
        rinex_writer_->Write(*files, std::move(record));
}

void Host_Session::Set_Identity(const Receiver& r) {
    std::string told[3];
    if (!r.Started_Identity(told)) return;
    if (Receiver_Rinex* files = rinex_[r.Index()].get())
        files->Set_Identity(told[0], told[1], told[2]);
    if (Receiver_Rtcm3* stream = rtcm3_[r.Index()].get())
        stream->Set_Receiver(told[0], told[1], told[2]);
}

void Host_Session::On_Replay_Stopped(size_t index) {
    if (index >= receivers_.size()) return;
    replay_running_[index] = false;
    if (in_step_) Step();
    if (All_Done()) PostQuitMessage(0);
}

void Host_Session::Step() {
    for (size_t i = 0; i < receivers_.size(); ++i)
        if (replay_running_[i]) return;
    std::vector<Replay_Position> going;
    std::vector<size_t> which;
    for (const auto& r : receivers_) {
        if (r->Is_Live() || r->Failed() || r->Replay_Ended()) continue;
        Replay_Position p;
        p.delivered = r->last_epoch ? *r->last_epoch : clock_.Now();
        const Decoder* decoder = r->Raw_Decoder()->GetDecoder();
        p.receiver = decoder ? static_cast<double>(decoder->Get_rtime()) : p.delivered;
        going.push_back(p);
        which.push_back(r->Index());
    }
    const auto emit = [this](Host_Record& record) { Emit(record); };
    const auto complete = Replay_Clock::Complete_Before(going);
    if (!complete) {
        merged_.Release_All(emit);
        return;
    }
    merged_.Release_Before(*complete, emit);
    const double next = *clock_.Next(going);
    for (size_t index : which) {
        Receiver& r = *receivers_[index];
        Time_Callbacks(r.Raw_Decoder())->OnSyncTime(Gps_Time(next));
        if (!r.Replay_Paused()) {
            replay_running_[index] = true;
            r.Wake();
        }
    }
}

bool Host_Session::Reconnects(const Receiver& r) const {
    return options_.receiver.live.reconnect &&
           live::Is_Network_Link(Receiver::Input_Kind_Of(r.Source_Kind()));
}

bool Host_Session::All_Done() const {
    for (size_t i = 0; i < receivers_.size(); ++i) {
        const Receiver& r = *receivers_[i];
        if (r.Failed()) continue;
        if (!r.Is_Live()) {
            if (!r.Replay_Ended()) return false;
            continue;
        }
        // One that is connected again whenever it hangs up ends only when the host is stopped.
        if (r.Closed_Silent()) continue;
        if (Reconnects(r) || !r.Live_Closed()) return false;
    }
    return true;
}

void Host_Session::On_Tick() {
    if (output_) output_->Flush();
    if (stop_requested_) {
        PostQuitMessage(0);
        return;
    }
    Watch_Live_Receivers();
    Show_Progress();
    if (All_Done()) PostQuitMessage(0);
}

void Host_Session::Show_Progress() {
    live::Progress_Line& line = live::Terminal_Progress();
    if (!line.On()) return;
    uint64_t epochs = 0;
    size_t live_receivers = 0;
    for (const auto& r : receivers_) {
        if (!r->Is_Live() || r->Failed()) continue;
        ++live_receivers;
        epochs += r->counts.epochs;
    }
    if (live_receivers == 0) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::string text = live::Session_Progress(epochs, last_satellites_, seconds);
    if (live_receivers > 1) text = std::to_string(live_receivers) + " receivers: " + text;
    line.Show(text);
}

void Host_Session::Watch_Live_Receivers() {
    const live::Live_Options& live = options_.receiver.live;
    for (auto& r : receivers_) {
        if (r->Failed() || !r->Is_Live() || r->Closed_Silent()) continue;
        if (r->window_passed && !r->Relinking()) {
            live::Terminal_Progress().Clear();
            std::fprintf(stderr, "greis-host: %s: its time passed --to; closed\n",
                         r->Name().c_str());
            r->Close_Silent();
            continue;
        }
        if (r->Relinking()) {
            if (!r->Relinked()) continue;
            r->Finish_Relink();
            if (r->Has_Command_Channel()) Set_Identity(*r);
            live::Terminal_Progress().Clear();
            std::fprintf(stderr,
                         "greis-host: connected again to %s (reconnection %u): receiver \"%s\", id "
                         "\"%s\", firmware \"%s\"\n",
                         r->Name().c_str(), r->Reconnections(), r->Model().c_str(),
                         r->Serial_Number().c_str(), r->Firmware().c_str());
            continue;
        }
        const double idle = live.Idle_Timeout_For(Receiver::Input_Kind_Of(r->Source_Kind()));
        const bool hung_up = r->Live_Closed();
        if (!hung_up && !r->Silent_For(idle)) continue;
        const std::string what = hung_up ? r->Name() + " closed the connection"
                                         : "nothing arrived from " + r->Name() + " for " +
                                               live::Seconds_Text(idle) + " (--idle-timeout)";
        if (Reconnects(*r)) {
            const double pause = r->Begin_Relink(options_.receiver);
            live::Terminal_Progress().Clear();
            std::fprintf(stderr, "greis-host: %s; connecting again in %s\n", what.c_str(),
                         live::Seconds_Text(pause).c_str());
            continue;
        }
        // One that hung up has ended (said once); one that went silent is closed.
        if (hung_up && r->hang_up_told) continue;
        live::Terminal_Progress().Clear();
        if (hung_up) {
            std::fprintf(stderr, "greis-host: %s\n", what.c_str());
            r->hang_up_told = true;
            continue;
        }
        std::fprintf(stderr, "greis-host: %s; closed\n", what.c_str());
        // What it sent before is still on its way to this thread, and arrives.
        r->Close_Silent();
        status_ = HOST_FAILED;
    }
}

void Host_Session::Shutdown() {
    if (stopping_) return;
    stopping_ = true;
    if (control_) control_->KillTimer(TICK_TIMER);
    // The sources first: nothing new is decoded while the decoders close.
    for (auto& r : receivers_) r->Stop_Source();
    Pump_Waiting_Messages();
    For_Each_At_Once(AT_ONCE, [](Receiver& r) { r.Close_Decoder(); });
    // What was posted up to the close still arrives.
    Pump_Waiting_Messages();
    merged_.Release_All([this](Host_Record& record) { Emit(record); });
    by_decoder_.clear();
    if (module_) module_->Unload();
    if (output_) output_->Flush();
    if (rinex_writer_) {
        const std::string failure = rinex_writer_->Finish();
        if (!failure.empty()) {
            std::fprintf(stderr, "greis-host: writing RINEX failed: %s\n", failure.c_str());
            status_ = HOST_FAILED;
        }
    }
    for (size_t i = 0; i < rinex_.size(); ++i) {
        if (!rinex_[i] || receivers_[i]->Failed()) continue;
        const Receiver& r = *receivers_[i];
        std::string error;
        if (!rinex_[i]->Close(r.Model(), r.Serial_Number(), r.Firmware(), &error)) {
            std::fprintf(stderr, "greis-host: %s: RINEX files not written: %s\n", r.Name().c_str(),
                         error.c_str());
            status_ = HOST_FAILED;
        }
        for (const std::string& path : rinex_[i]->Obs_Paths()) files_written_.push_back(path);
        for (const std::string& path : rinex_[i]->Nav_Paths()) files_written_.push_back(path);
    }
    for (size_t i = 0; i < rtcm3_.size(); ++i) {
        if (!rtcm3_[i]) continue;
        const std::string error = rtcm3_[i]->Finish();
        if (!error.empty()) {
            std::fprintf(stderr, "greis-host: %s: writing RTCM 3 failed: %s\n",
                         receivers_[i]->Name().c_str(), error.c_str());
            status_ = HOST_FAILED;
        }
        for (const std::string& path : rtcm3_[i]->File_Paths()) files_written_.push_back(path);
    }
    for (const auto& r : receivers_)
        if (r->Record_Failed()) status_ = HOST_FAILED;
    control_.reset();
    if (target_) received_ = target_->Window().Received();
    target_.reset();
    if (application_) {
        blocks_alive_ = application_->Live_Total();
        // Every block registers once; those the host's window never received were refused.
        posts_refused_ = application_->Registered_Total() - received_ - blocks_alive_;
        blocks_unmatched_ = application_->Unmatched();
    }
}

void Host_Session::Judge_Recordings() {
    nothing_decoded_.assign(receivers_.size(), "");
    // Stopped by a signal, a recording was not read to its end.
    if (stop_requested_) return;
    for (size_t i = 0; i < receivers_.size(); ++i) {
        const Receiver& r = *receivers_[i];
        if (r.Failed() || r.Is_Live()) continue;
        Recording_Yield yield;
        yield.epochs = r.counts.epochs;
        yield.other_records = r.counts.positions + r.counts.navigation + r.counts.other;
        yield.framed = r.Framed_Records();
        yield.bytes = r.Bytes_Read();
        const auto cause = Nothing_Decoded(yield, r.Replay_Reports());
        if (!cause) continue;
        nothing_decoded_[i] = *cause;
        if (status_ == HOST_OK) status_ = HOST_NOTHING_DECODED;
        if (!options_.summary)
            std::fprintf(stderr, "greis-host: %s: no epoch decoded: %s\n", r.Name().c_str(),
                         cause->c_str());
    }
}

void Host_Session::Print_Summary() const {
    std::fprintf(stderr, "\ngreis-host summary\n");
    for (size_t i = 0; i < receivers_.size(); ++i) {
        const Receiver& r = *receivers_[i];
        if (r.Failed()) continue;
        std::fprintf(stderr,
                     "  %s (%s): epochs %llu, positions %llu, navigation blocks %llu, records "
                     "lost %zu",
                     r.Name().c_str(), Kind_Name(r.Source_Kind()),
                     static_cast<unsigned long long>(r.counts.epochs),
                     static_cast<unsigned long long>(r.counts.positions),
                     static_cast<unsigned long long>(r.counts.navigation), r.Records_In_Use());
        if (options_.conversion.window.Limits_Anything())
            std::fprintf(stderr, ", epochs kept (--from, --to, --decimate) %llu",
                         static_cast<unsigned long long>(r.counts.kept));
        if (Reconnects(r)) std::fprintf(stderr, ", reconnections %u", r.Reconnections());
        if (rinex_[i] && rinex_[i]->Epochs_Refused())
            std::fprintf(stderr, ", epochs not in time order (not in RINEX) %llu",
                         static_cast<unsigned long long>(rinex_[i]->Epochs_Refused()));
        std::fputc('\n', stderr);
        if (i < rtcm3_.size() && rtcm3_[i])
            std::fprintf(stderr, "    RTCM 3: %s\n", rtcm3_[i]->Summary().c_str());
        if (i < nothing_decoded_.size() && !nothing_decoded_[i].empty())
            std::fprintf(stderr, "    no epoch decoded: %s\n", nothing_decoded_[i].c_str());
    }
    std::fprintf(stderr, "  posts refused %ld, blocks alive at the end %ld\n", posts_refused_,
                 blocks_alive_ + blocks_unmatched_);
    for (const std::string& f : files_written_) std::fprintf(stderr, "  wrote %s\n", f.c_str());
}

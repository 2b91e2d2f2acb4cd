#include "Rinex_Publish.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "kernel/Gzip_File.h"
#include "rinex/Rinex2_Conversion.h"
#include "rinex/Rinex_Fields.h"

namespace {

// One file is published at a time: a live receiver's files are completed on the RINEX
// thread, the others at the end on the host's.
std::mutex& Publishing() {
    static std::mutex mutex;
    return mutex;
}

// The final names of the files this process made (guarded by Publishing()). A file of a period
// whose files were made already (a receiver whose time went back into it) is given a numbered
// name instead of being put over them.
std::set<std::string>& Names_Made() {
    static std::set<std::string> names;
    return names;
}

std::string Target(const std::string& final_path, bool gzip) {
    return gzip ? final_path + ".gz" : final_path;
}

bool Taken(const std::string& target) {
    return Names_Made().count(target) > 0 && std::filesystem::exists(target);
}

// The path with _n before the extension of its file name; n = 1 leaves it as it is.
std::string Numbered(const std::string& path, int n) {
    if (n <= 1) return path;
    const size_t name = path.find_last_of('/') + 1;  // 0 without a folder
    const size_t dot = path.find_last_of('.');
    const size_t at = dot == std::string::npos || dot < name ? path.size() : dot;
    return path.substr(0, at) + "_" + std::to_string(n) + path.substr(at);
}

// Moves the complete file at from to its final name (compressed there with gzip).
bool Place(const std::string& from, const std::string& final_path, bool gzip,
           std::vector<std::string>* made, std::string* problem) {
    const std::string target = Target(final_path, gzip);
    if (gzip) {
        const std::string packed = from + ".gz";
        const bool packed_ok = Gzip_File(from, packed, problem);
        std::remove(from.c_str());
        if (!packed_ok) {
            std::remove(packed.c_str());
            return false;
        }
        if (std::rename(packed.c_str(), target.c_str()) != 0) {
            *problem = "cannot write " + target + ": " + std::strerror(errno);
            std::remove(packed.c_str());
            return false;
        }
    } else if (std::rename(from.c_str(), target.c_str()) != 0) {
        *problem = "cannot write " + target + ": " + std::strerror(errno);
        std::remove(from.c_str());
        return false;
    }
    Names_Made().insert(target);
    made->push_back(target);
    return true;
}

}  // namespace

std::string Rinex2_Path(const Published_File& file, const Rinex_Output& output, char type) {
    const bool hourly = output.period > 0.0 && output.period < 86400.0;
    std::string name = rinex::Rinex2_File_Name(file.station, file.start, hourly, type);
    if (output.period > 0.0 && output.period < 3600.0) {
        // High-rate files of a quarter of an hour carry the minute after the hour's letter.
        const rinex::Calendar_Time c = rinex::Calendar(file.start, 1.0);
        char minute[3];
        std::snprintf(minute, sizeof minute, "%02d", c.minute);
        name.insert(name.find('.'), minute);
    }
    return (std::filesystem::path(file.final3).parent_path() / name).string();
}

bool Publish_Rinex(const Published_File& file, const Rinex_Output& output,
                   std::vector<std::string>* made, std::string* problem) {
    std::lock_guard lock(Publishing());
    // The names it may be given; numbered, all alike, while any is the name of a file made.
    std::vector<std::string> finals;
    if (output.rinex2) {
        for (char type : file.observations ? std::string("o") : std::string("ng"))
            finals.push_back(Rinex2_Path(file, output, type));
    }
    if (!output.rinex2 || output.keep_rinex3) finals.push_back(file.final3);
    int number = 1;
    while (std::any_of(finals.begin(), finals.end(), [&](const std::string& path) {
        return Taken(Target(Numbered(path, number), output.gzip));
    }))
        ++number;
    if (number > 1) {
        const auto name = [&](int n) {
            return std::filesystem::path(Target(Numbered(finals.back(), n), output.gzip))
                .filename()
                .string();
        };
        std::fprintf(stderr,
                     "greis-host: %s: %s was written before (the receiver's time went back into "
                     "its period): this one is %s\n",
                     file.station.c_str(), name(1).c_str(), name(number).c_str());
    }
    const auto final_name = [&](const std::string& path) { return Numbered(path, number); };
    bool ok = true;
    if (output.rinex2) {
        if (file.observations) {
            const std::string part = file.temporary + ".2";
            const rinex::Rinex2_Result result = rinex::Convert_Obs_To_Rinex2(file.temporary, part);
            ok = result.ok ? Place(part, final_name(Rinex2_Path(file, output, 'o')), output.gzip,
                                   made, problem)
                           : (*problem = result.problem, false);
            if (!result.ok) std::remove(part.c_str());
        } else {
            const std::string gps = file.temporary + ".n", glonass = file.temporary + ".g";
            const rinex::Rinex2_Result result =
                rinex::Convert_Nav_To_Rinex2(file.temporary, gps, glonass);
            if (!result.ok) {
                *problem = result.problem;
                ok = false;
            }
            for (const auto& [part, type] : {std::pair{gps, 'n'}, std::pair{glonass, 'g'}}) {
                if (ok && std::filesystem::exists(part))
                    ok = Place(part, final_name(Rinex2_Path(file, output, type)), output.gzip, made,
                               problem);
                std::remove(part.c_str());
            }
        }
        if (!output.keep_rinex3 || !ok) {
            std::remove(file.temporary.c_str());
            return ok;
        }
    }
    return Place(file.temporary, final_name(file.final3), output.gzip, made, problem);
}

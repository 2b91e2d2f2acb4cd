// A receiver's finished RINEX file put in place under its final name: written under a
// temporary name first and renamed when complete, so that a crash leaves no half file under a
// final name; compressed (--gzip) and converted to RINEX 2.11 (--rinex-version 2.11, the 3.04
// file then removed unless --keep-rinex3) on the way.
#pragma once

#include <string>
#include <vector>

#include "Conversion_Options.h"
#include "Gps_Time.h"

struct Published_File {
    std::string temporary;  // the 3.04 file as written
    std::string final3;     // its RINEX 3 long name (folder and name, .rnx)
    std::string station;    // for a 2.11 short name
    Gps_Time start;         // of the file's period, or its first epoch
    bool observations = true;
};

// The files made are appended to *made (final names, .gz with --gzip); false with *problem.
// The temporary file is gone afterwards either way. A file is never put over one this process
// made: a later file of the same period (the receiver's time went back into it) gets its
// names numbered (_2 before the extension, _3, ...), which stderr tells. Any thread.
bool Publish_Rinex(const Published_File& file, const Rinex_Output& output,
                   std::vector<std::string>* made, std::string* problem);

// The RINEX 2.11 short name of a file in the folder of final3: ssssdddf.yyt, or ssssdddhmm.yyt
// for a file of 15 minutes.
std::string Rinex2_Path(const Published_File& file, const Rinex_Output& output, char type);

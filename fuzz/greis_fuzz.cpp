// libFuzzer entry: arbitrary bytes, or records with correct checksums, into a JAVAD decoder.
#include <cstddef>
#include <cstdint>

#include "Fuzz_Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_One(data, size);
    return 0;
}

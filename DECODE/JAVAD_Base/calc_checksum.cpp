#include "JAVAD_Base/calc_checksum.h"

unsigned char calc_checksum(unsigned char start, const unsigned char* bytes, size_t count) {
    unsigned char s = start;
    for (size_t i = 0; i < count; ++i)
        s = static_cast<unsigned char>(Rotate_Checksum(s) ^ bytes[i]);
    return s;
}

unsigned char calc_checksum(const unsigned char* bytes, size_t count) {
    return calc_checksum(0, bytes, count);
}

unsigned char calc_checksum(unsigned char start, const char* text) {
    unsigned char s = start;
    if (!text) return s;
    for (; *text; ++text)
        s = static_cast<unsigned char>(Rotate_Checksum(s) ^ static_cast<unsigned char>(*text));
    return s;
}

unsigned char calc_checksum(const char* text) {
    return calc_checksum(0, text);
}

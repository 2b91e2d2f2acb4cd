#include "Line_Buffer.h"

size_t Utf8_Sequence(const unsigned char* s, size_t n) {
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;   // no overlong forms
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (n < length || s[1] < low || s[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    return length;
}

Line_Buffer& Line_Buffer::String(std::string_view s) {
    static constexpr char HEX[] = "0123456789abcdef";
    Separate();
    text_.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            text_.push_back('\\');
            text_.push_back(static_cast<char>(c));
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            const char escape[6] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
            text_.append(escape, sizeof escape);
            ++i;
        } else if (c < 0x80) {
            text_.push_back(static_cast<char>(c));
            ++i;
        } else if (const size_t length = Utf8_Sequence(p + i, n - i)) {
            text_.append(s.data() + i, length);
            i += length;
        } else {
            text_.append("\xEF\xBF\xBD", 3);
            ++i;
        }
    }
    text_.push_back('"');
    comma_ = true;
    return *this;
}

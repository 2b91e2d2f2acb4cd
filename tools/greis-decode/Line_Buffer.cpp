#include "Line_Buffer.h"

#include <algorithm>

namespace {
constexpr double POWERS_OF_TEN[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
}  // namespace

void Line_Buffer::Grow(size_t n) {
    const size_t capacity = std::max(capacity_ * 2, std::max<size_t>(size_ + n, 64 * 1024));
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

Line_Buffer& Line_Buffer::Fixed(double v, int decimals, int width) {
    char digits[400];  // the widest double in fixed notation, with its decimals
    char* end = digits;
    // Most values are metres, cycles and hertz of a few digits: scaled to an integer, they are
    // written by integer arithmetic, several times faster than the general conversion. The
    // scaling rounds as the multiplication does, which can differ from exact decimal rounding
    // only at a tie in the last digit shown.
    if (decimals >= 0 && decimals <= 9 && std::fabs(v) < 1e15 / POWERS_OF_TEN[decimals]) {
        const long long scaled = std::llround(v * POWERS_OF_TEN[decimals]);
        unsigned long long magnitude = scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled)
                                                  : static_cast<unsigned long long>(scaled);
        char reversed[32];
        int n = 0;
        for (int d = 0; d < decimals; ++d, magnitude /= 10)
            reversed[n++] = static_cast<char>('0' + magnitude % 10);
        if (decimals > 0) reversed[n++] = '.';
        do {
            reversed[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (scaled < 0) *end++ = '-';
        while (n > 0) *end++ = reversed[--n];
    } else {
        const auto r =
            std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
        end = r.ec == std::errc() ? r.ptr : digits;
    }
    Right(digits, end, width);
    return *this;
}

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
    Room(s.size() + 2);
    Put('"');
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            Put('\\').Put(static_cast<char>(c));
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            const char escape[6] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
            Copy(escape, sizeof escape);
            ++i;
        } else if (c < 0x80) {
            Put(static_cast<char>(c));
            ++i;
        } else if (const size_t length = Utf8_Sequence(p + i, n - i)) {
            Copy(s.data() + i, length);
            i += length;
        } else {
            Copy("\xEF\xBF\xBD", 3);
            ++i;
        }
    }
    Put('"');
    comma_ = true;
    return *this;
}

Line_Buffer& Line_Buffer::Fixed(float v, int decimals, int width) {
    char digits[64];
    const auto r = std::to_chars(digits, digits + sizeof digits - 16, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return Fixed(static_cast<double>(v), decimals, width);
    char* end = r.ptr;
    const char* point = std::find(digits, end, '.');
    const int shown = point == end ? 0 : static_cast<int>(end - point - 1);
    if (shown > decimals) return Fixed(static_cast<double>(v), decimals, width);
    if (decimals > 0 && point == end) *end++ = '.';
    for (int d = shown; d < decimals; ++d) *end++ = '0';
    Right(digits, end, width);
    return *this;
}

bool Line_Buffer::Exact_In_1024ths(double v, bool whole_only) {
    const double scaled = v * 1024.0;  // exact: a power of two
    if (!(std::fabs(v) < 4398046511104.0) || scaled != std::floor(scaled)) return false;
    const long long k = static_cast<long long>(scaled);
    const unsigned long long magnitude =
        k < 0 ? 0ull - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    if (whole_only && (magnitude & 1023u) != 0) return false;
    Room(40);
    if (k < 0) data_[size_++] = '-';
    const auto r = std::to_chars(data_.get() + size_, data_.get() + size_ + 24, magnitude >> 10);
    size_ = static_cast<size_t>(r.ptr - data_.get());
    unsigned long long fraction = (magnitude & 1023u) * 9765625u;  // 1/1024 = 0.0009765625
    if (fraction == 0) return true;
    char digits[10];
    for (int i = 9; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
    int n = 10;
    while (digits[n - 1] == '0') --n;
    data_[size_++] = '.';
    std::memcpy(data_.get() + size_, digits, static_cast<size_t>(n));
    size_ += static_cast<size_t>(n);
    return true;
}

// The text that greis-decode builds for its output lines: appended piece by piece into one
// reused buffer, numbers through std::to_chars (printf's general formatting was most of the
// tool's time), and the few JSON constructs the output needs, written directly.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class Line_Buffer {
  public:
    std::string& Text() { return text_; }
    size_t Size() const { return text_.size(); }
    void Clear() { text_.clear(); }

    Line_Buffer& Put(std::string_view s) {
        text_.append(s);
        return *this;
    }
    Line_Buffer& Put(char c) {
        text_.push_back(c);
        return *this;
    }
    // Text right-aligned in width characters.
    Line_Buffer& Aligned(std::string_view s, int width) {
        Right(s.data(), s.data() + s.size(), width);
        return *this;
    }
    // Spaces up to column width past a mark taken with Size() (alignment of text columns).
    Line_Buffer& Pad_From(size_t mark, size_t width) {
        const size_t used = text_.size() - mark;
        if (used < width) text_.append(width - used, ' ');
        return *this;
    }

    template <class Int, std::enable_if_t<std::is_integral_v<Int>, int> = 0>
    Line_Buffer& Integer(Int v, int width = 0) {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, v);
        Right(digits, r.ptr, width);
        return *this;
    }
    // Fixed point with the given decimals, right-aligned in width characters.
    Line_Buffer& Fixed(double v, int decimals, int width = 0) {
        char digits[400];  // the widest double in fixed notation, with its decimals
        const auto r =
            std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
        Right(digits, r.ec == std::errc() ? r.ptr : digits, width);
        return *this;
    }
    // d.dddde-XX with the given digits after the point.
    Line_Buffer& Sci(double v, int decimals) {
        char digits[48];
        const auto r = std::to_chars(digits, digits + sizeof digits, v,
                                     std::chars_format::scientific, decimals);
        text_.append(digits, r.ec == std::errc() ? r.ptr : digits);
        return *this;
    }

    // JSON: members of objects and arrays get their commas by themselves.
    Line_Buffer& Open(char bracket) {
        Separate();
        text_.push_back(bracket);
        comma_ = false;
        return *this;
    }
    Line_Buffer& Close(char bracket) {
        text_.push_back(bracket);
        comma_ = true;
        return *this;
    }
    // A member name; names are the program's own and need no escaping.
    Line_Buffer& Key(std::string_view name) {
        Separate();
        text_.push_back('"');
        text_.append(name);
        text_.append("\":", 2);
        comma_ = false;
        return *this;
    }
    Line_Buffer& Null() {
        Separate();
        text_.append("null", 4);
        comma_ = true;
        return *this;
    }
    Line_Buffer& Bool(bool v) {
        Separate();
        text_.append(v ? "true" : "false");
        comma_ = true;
        return *this;
    }
    template <class Int, std::enable_if_t<std::is_integral_v<Int>, int> = 0>
    Line_Buffer& Number(Int v) {
        Separate();
        Integer(v);
        comma_ = true;
        return *this;
    }
    // The shortest text that reads back as the same value; JSON has no NaN or infinity.
    template <class Real, std::enable_if_t<std::is_floating_point_v<Real>, int> = 0>
    Line_Buffer& Number(Real v) {
        if (!std::isfinite(v)) return Null();
        Separate();
        char digits[48];
        const auto r = std::to_chars(digits, digits + sizeof digits, v);
        text_.append(digits, r.ptr);
        comma_ = true;
        return *this;
    }
    // A JSON string of bytes from the receiver: quotes, backslashes and control characters
    // escaped, and every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
    Line_Buffer& String(std::string_view s);
    // Ends a line (and the JSON value of the line).
    Line_Buffer& End_Line() {
        text_.push_back('\n');
        comma_ = false;
        return *this;
    }

  private:
    void Right(const char* begin, const char* end, int width) {
        const size_t n = static_cast<size_t>(end - begin);
        if (width > 0 && n < static_cast<size_t>(width))
            text_.append(static_cast<size_t>(width) - n, ' ');
        text_.append(begin, n);
    }
    void Separate() {
        if (comma_) text_.push_back(',');
    }

    std::string text_;
    bool comma_ = false;
};

// Length of the well-formed UTF-8 sequence at s (1 to 4), or 0 when the bytes there are not one.
size_t Utf8_Sequence(const unsigned char* s, size_t n);

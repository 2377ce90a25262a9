/*
 * Turns text into numbers and numbers into text, and rounds or narrows values with a check of
 * their range. ReadNumber, StartsWithNumber and IsPlainNumber walk the text with a
 * BlankSkippingCursor; GatherDecimal collects a decimal from it, which ReadInCLocale converts for
 * ReadNumber. A value that does not fit its target raises Overflow, while a text without a number
 * reads 0.
 */
#include "app/runtime.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace dovavev {

std::string ForTerminal(std::string_view text) {
    std::string safe;
    for (const char c : text) {
        // Unsigned, because where char is signed the bytes from 0x80 up would be negative, compare
        // below 0x20 and break up UTF-8 text.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            constexpr char kDigits[] = "0123456789abcdef";
            safe += "\\x";
            // The high four bits give the first digit and the low four the second: an escape,
            // 0x1B, becomes \x1b.
            safe += kDigits[byte >> 4];
            safe += kDigits[byte & 15];
        } else {
            safe += c;
        }
    }
    return safe;
}

// The result points into the caller's text and is valid only as long as that text is; a text of
// blanks alone comes back empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

std::string KindMessage(RuntimeError::Kind kind) {
    switch (kind) {
        case RuntimeError::Kind::Overflow:
            return "Overflow";
        case RuntimeError::Kind::DivisionByZero:
            return "Division by zero";
        case RuntimeError::Kind::InvalidPropertyValue:
            return "Invalid property value";
        case RuntimeError::Kind::FileNotFound:
            return "File not found";
        case RuntimeError::Kind::PathNotFound:
            return "Path not found";
        case RuntimeError::Kind::InvalidPicture:
            return "Invalid picture";
    }
    return "Error";
}

// Walks a text as a number's grammar sees it: the run time's reader skips blanks wherever
// they stand; a plain number has none.
class BlankSkippingCursor {
  public:
    // Blanks are skipped here and after each Advance, so with skipping on Peek never shows one: "1
    // 2 3" reads as 123.
    explicit BlankSkippingCursor(std::string_view text, bool skipBlanks = true)
        : text_(text), skipBlanks_(skipBlanks) {
        SkipBlanks();
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // The NUL at the end is no digit, sign or exponent letter, so the digit loops stop there
    // without a check of their own.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    void Advance() {
        ++pos_;
        SkipBlanks();
    }

  private:
    void SkipBlanks() {
        while (skipBlanks_ && pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }

    std::string_view text_;
    bool skipBlanks_;
    std::size_t pos_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Above both radixes, so any other character ends the digits of a radix number.
    return 99;
}

// "&H" and "&O" numbers: up to 16 bits they read as a signed 16-bit value (&HFFFF is -1),
// up to 32 bits as a signed 32-bit value; more digits than that overflow.
double ReadRadixNumber(BlankSkippingCursor& cursor) {
    const char prefix = cursor.Peek();
    int radix = 0;
    if (prefix == 'h' || prefix == 'H') radix = 16;
    if (prefix == 'o' || prefix == 'O') radix = 8;
    if (radix == 0) return 0;
    cursor.Advance();
    std::uint64_t value = 0;
    while (!cursor.AtEnd() && DigitValue(cursor.Peek()) < radix) {
        value = value * radix + DigitValue(cursor.Peek());
        // Checked after each digit: value fits in 32 bits before the next step, so the 64-bit
        // product cannot wrap.
        if (value > 0xFFFFFFFFull) throw RuntimeError(RuntimeError::Kind::Overflow);
        cursor.Advance();
    }
    // The size of the value decides, not the count of digits: &H8000 gives -32768 and so does
    // &H00008000, while &H10000 gives 65536.
    if (value <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Decimal digits, one ".", an exponent: the accepted characters are gathered into a plain
// C-locale number text and converted by strtod in the C locale, whatever the user's locale.
// The run time's reader takes "d" for "e" and drops an exponent with no digits; `plain`
// takes only "e" and "E", and an exponent with no digits makes no number.
std::string GatherDecimal(BlankSkippingCursor& cursor, bool plain = false) {
    std::string number;
    if (cursor.Peek() == '+' || cursor.Peek() == '-') {
        number += cursor.Peek();
        cursor.Advance();
    }
    bool digits = false;
    while (IsDigit(cursor.Peek())) {
        number += cursor.Peek();
        digits = true;
        cursor.Advance();
    }
    if (cursor.Peek() == '.') {
        number += '.';
        cursor.Advance();
        while (IsDigit(cursor.Peek())) {
            number += cursor.Peek();
            digits = true;
            cursor.Advance();
        }
    }
    // A sign or a point alone is no number; one digit on either side of the point is enough, so
    // "5." and ".5" both pass.
    if (!digits) return {};
    const char e = cursor.Peek();
    if (e == 'e' || e == 'E' || (!plain && (e == 'd' || e == 'D'))) {
        // Kept apart until a digit follows, so that "12e+" gives "12". A "d" is stored as "e", the
        // letter strtod knows: "1d3" becomes "1e3".
        std::string exponent = "e";
        cursor.Advance();
        if (cursor.Peek() == '+' || cursor.Peek() == '-') {
            exponent += cursor.Peek();
            cursor.Advance();
        }
        bool exponentDigits = false;
        while (IsDigit(cursor.Peek())) {
            exponent += cursor.Peek();
            exponentDigits = true;
            cursor.Advance();
        }
        if (exponentDigits) number += exponent;
        if (!exponentDigits && plain) return {};
    }
    return number;
}

// The digits read in the C locale, whatever locale the program runs in.
double ReadInCLocale(const std::string& number) {
#ifdef _WIN32
    static const _locale_t c = _create_locale(LC_ALL, "C");
    return _strtod_l(number.c_str(), nullptr, c);
#else
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(number.c_str(), nullptr, c);
#endif
}

}  // namespace

RuntimeError::RuntimeError(Kind kind) : RuntimeError(kind, KindMessage(kind)) {}

double ReadNumber(std::string_view text) {
    BlankSkippingCursor cursor(text);
    // A radix number takes no sign: "-&H10" goes to GatherDecimal, which finds no digit, and reads
    // 0.
    if (cursor.Peek() == '&') {
        cursor.Advance();
        return ReadRadixNumber(cursor);
    }
    const std::string number = GatherDecimal(cursor);
    if (number.empty()) return 0;
    // strtod leaves errno alone on success, so an older error must be cleared first. ERANGE can
    // also mean a number too small, hence the test for infinity below: "1e999" overflows, "1e-999"
    // does not.
    errno = 0;
    const double value = ReadInCLocale(number);
    if (errno == ERANGE && std::isinf(value)) throw RuntimeError(RuntimeError::Kind::Overflow);
    return value;
}

bool StartsWithNumber(std::string_view text) {
    BlankSkippingCursor cursor(text);
    if (cursor.Peek() == '&') {
        cursor.Advance();
        const char prefix = cursor.Peek();
        // The prefix is enough: "&H" without digits counts as a number, and ReadNumber gives 0 for
        // it.
        return prefix == 'h' || prefix == 'H' || prefix == 'o' || prefix == 'O';
    }
    return !GatherDecimal(cursor).empty();
}

bool IsPlainNumber(std::string_view text) {
    BlankSkippingCursor cursor(text, false);
    // AtEnd has to come second, once GatherDecimal has moved the cursor; it then refuses
    // leftovers, as in "1.5x", "1.2.3" or "1 ".
    return !GatherDecimal(cursor, true).empty() && cursor.AtEnd();
}

double RoundHalfEven(double value) {
    // nearbyint rounds in the current rounding mode, which is to-nearest-even by default.
    return std::nearbyint(value);
}

std::int16_t ToInteger(double value) {
    const double rounded = RoundHalfEven(value);
    // The negated test also catches NaN, which fails every comparison. It follows the rounding:
    // 32767.4 becomes 32767 and passes, 32767.5 goes to the even 32768 and raises.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw RuntimeError(RuntimeError::Kind::Overflow);
    return static_cast<std::int16_t>(rounded);
}

std::int32_t ToLong(double value) {
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        throw RuntimeError(RuntimeError::Kind::Overflow);
    }
    return static_cast<std::int32_t>(rounded);
}

float ToSingle(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Tested before the cast, because converting a double beyond the range of float is undefined.
    // NaN fails the test too.
    if (!(value >= -kMax && value <= kMax)) throw RuntimeError(RuntimeError::Kind::Overflow);
    return static_cast<float>(value);
}

double Finite(double value) {
    if (!std::isfinite(value)) throw RuntimeError(RuntimeError::Kind::Overflow);
    return value;
}

double Divide(double dividend, double divisor) {
    // -0 counts as zero here as well. A quotient that grows too large, such as 1e300 / 1e-300, is
    // left to Finite.
    if (divisor == 0) {
        throw RuntimeError(dividend == 0 ? RuntimeError::Kind::Overflow : RuntimeError::Kind::DivisionByZero);
    }
    return Finite(dividend / divisor);
}

std::string SingleText(float value) {
    // Also catches -0, which to_chars would write as "-0".
    if (value == 0) return "0";
    char buffer[32];
    // The general form takes an exponent once 7 digits cannot hold the whole part: 1234567 stays
    // as it is, 12345678 becomes 1.234568e+07, and the loop below raises its "e".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    return text;
}

std::string DoubleText(double value) {
    if (std::isnan(value)) return "not a number";
    if (std::isinf(value)) return value > 0 ? "too large a number" : "too small a number";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return std::string(buffer, result.ptr);
}

std::string ZoomText(double zoom) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, zoom, std::chars_format::fixed, 3);
    // The point stops the removal of zeros, so 10.000 becomes "10." and then "10", not "1"; 1.250
    // becomes "1.25".
    std::string text(buffer, result.ptr);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // A small negative zoom such as -0.0001 is written as -0.000 and trimmed to "-0".
    return text == "-0" ? "0" : text;
}

std::string IntegerText(std::int64_t value) { return std::to_string(value); }

}  // namespace dovavev

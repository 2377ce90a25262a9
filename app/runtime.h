#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The run time's conversions and errors: how numbers are read from text, rounded into
// integers and written back as text, and the one error type every rule raises.
namespace dovavev {

class RuntimeError : public std::runtime_error {
  public:
    enum class Kind {
        Overflow,
        DivisionByZero,
        InvalidPropertyValue,
        FileNotFound,
        PathNotFound,
        InvalidPicture
    };

    RuntimeError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    explicit RuntimeError(Kind kind);

    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// The blanks the number reader skips wherever they stand: blanks, tabs and line feeds.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The text without the blanks around it.
std::string_view Trimmed(std::string_view text);

// `text` safe to write on a terminal: control bytes (escapes, bells, NULs, line ends; all but
// the tab) written out as \xHH.
std::string ForTerminal(std::string_view text);

// A byte that continues a UTF-8 character rather than starting one.
inline bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Reads the number at the start of a text: blanks, tabs and line feeds are skipped wherever
// they stand; an optional sign, digits, one "." and an exponent, or a "&H"/"&O" radix number.
// Reading stops at the first character that cannot continue the number; no number reads 0.
double ReadNumber(std::string_view text);

// Whether the text starts with a number the reader reads (blanks aside); a text that does
// not reads 0.
bool StartsWithNumber(std::string_view text);

// Whether the whole text is one decimal number as a person writes it, and nothing else: a
// sign, digits with at most one ".", an exponent after "e" or "E"; no blank, no radix.
bool IsPlainNumber(std::string_view text);

// Rounds to the nearest whole number, a half to the even neighbour.
double RoundHalfEven(double value);

// Rounds into a 16-bit integer; outside -32768..32767 (or not a number) raises Overflow.
std::int16_t ToInteger(double value);

// Rounds into a 32-bit integer; outside its range raises Overflow.
std::int32_t ToLong(double value);

// Narrows to single precision; beyond its range (or not a number) raises Overflow.
float ToSingle(double value);

// Arithmetic results must stay finite: an infinite or undefined result raises Overflow.
double Finite(double value);

// Floating division; a zero divisor raises DivisionByZero (0 / 0 raises Overflow).
double Divide(double dividend, double divisor);

// The default text of a single-precision number: "." as the decimal point, no thousands
// separator, at most 7 significant digits, no decimal part for whole values.
std::string SingleText(float value);

// A double as text for a message: up to 7 significant digits, "." as the decimal point.
std::string DoubleText(double value);

// A zoom as a person reads it: at most three decimals, no trailing zeros ("1", "1.25", "0.667").
std::string ZoomText(double zoom);

// The default text of a whole number.
std::string IntegerText(std::int64_t value);

}  // namespace dovavev
